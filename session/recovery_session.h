#pragma once
// The work both programs do with the drives, in one place: listing the drives
// (the tables' partitions, the volumes found where no table lists them, the
// clear volumes of unlocked BitLocker partitions), unlocking a BitLocker
// partition, preparing and running a scan, and running the restore of what
// it found. The desktop program and vantrel-cli ask their user, show what the
// session answers and render it; neither reads a disk by itself.
//
// Long calls (a search over whole drives, an unlock, a scan, a restore) may
// run on a thread of their own; while one runs, nothing else may call the
// session.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bitlocker/bitlocker_metadata.h"
#include "bitlocker/bitlocker_unlock.h"
#include "partitions/drive_description.h"
#include "partitions/partition_discovery.h"
#include "disk/sector_access.h"
#include "frontend/boot_sector_repair.h"
#include "frontend/language_file.h"
#include "frontend/user_prompt.h"
#include "imaging/drive_imaging.h"
#include "scan/deleted_file_scan.h"
#include "partitions/lost_volume_search.h"
#include "restore/restore_run.h"
#include "util/mask_matcher.h"

namespace vantrel {

// What a scan is asked to do; the partition is numbered from 1 as listed.
struct ScanRequest {
    size_t Partition = 0;
    std::string Mask = util::kEveryNameMask;
    bool ShowAllFiles = true;
    bool Deep = false;
    // Then look for files without a record in the clusters no record claims
    // (of these kinds; every kind when none is named).
    bool Carve = false;
    std::vector<std::string> CarveKinds{};
    // Carve also the clusters in use that no record claims.
    bool CarveAllocated = false;
};

enum class ScanRefusal {
    None,
    NoSuchPartition,
    LockedBitLocker,  // a BitLocker partition: its clear volume is to be unlocked first
    UnlockedNotNtfs,  // a BitLocker partition unlocked, whose clear volume holds no NTFS
    BadMask,
};

// A scan ready to run, or why it cannot.
struct PreparedScan {
    ScanRefusal Refusal = ScanRefusal::None;
    util::NameFilter Mask;  // the mask as read (with its error when it is malformed)
    SelectedPartition Partition;
    BootSectorRepair Repair = BootSectorRepair::NotNeeded;
    NtfsVolume Volume;
    ScanOptions Options;
    bool Carve = false;
    std::vector<std::string> CarveKinds;
};

// What came of reading one drive's rescue map.
struct RescueMapReading {
    int Drive = 0;
    std::string Path;
    bool Given = false;        // named by the user, not found beside the image
    std::string Error{};       // why it could not be used; empty when it was
    uint64_t UnrescuedBytes = 0;
};

// How an unlock of a BitLocker partition ended.
struct UnlockOutcome {
    bool Unlocked = false;
    int Drive = -1;          // the clear volume's drive number
    bool Suspended = false;  // its protection is suspended: its own clear key opened it
    std::string Note;        // what the backend says of the opened volume
    std::string Failure;     // why it did not open
    // The partition's metadata, when it could be read (to say which
    // protectors the volume has after a failure).
    std::optional<bitlocker::BitLockerMetadata> Metadata;
};

class RecoverySession {
public:
    explicit RecoverySession(platform::DriveMap drives) : disks_(std::move(drives)) {}

    SectorAccess& Disks() { return disks_; }
    const SectorAccess& Disks() const { return disks_; }
    // What the last scan found, and the images its restore reads.
    ScanSession& Found() { return found_; }
    const ScanSession& Found() const { return found_; }

    // ---- Drives ----
    // Reads the drives' tables again; the volumes found before (below) stay listed.
    //
    // A partition keeps its number for as long as the session lists it: one
    // listed later (a volume found, the clear volume of a BitLocker partition
    // unlocked, the partitions of a drive added) takes the next free number.
    void ReadDriveTables();
    // Adds the volumes that no table lists: found by a quick search on the
    // drives without a table, or on the whole of every drive when
    // wholeDisks (the progress may stop that search). A volume once found
    // stays listed for the session. Answers how many were found that were
    // not listed before.
    size_t AddLostVolumes(bool wholeDisks, const SearchProgress& progress = nullptr);
    // Both: the drives listed afresh.
    void ListDrives(bool searchWholeDisks = false, const SearchProgress& progress = nullptr) {
        ReadDriveTables();
        AddLostVolumes(searchWholeDisks, progress);
    }
    // What stands behind a drive number.
    DriveDescription DescribeDrive(int drive);
    // The volumes found so far, by the path of their drive, for the next session.
    std::vector<RememberedVolume> FoundVolumes() const;
    // Lists again the volumes a session found before, those still found
    // where they were (their drives given to this session by the same paths).
    void RecallFoundVolumes(const std::vector<RememberedVolume>& volumes);
    // The partitions as listed, by their numbers.
    const std::vector<PartitionEntry>& Partitions() const { return partitions_; }
    // Partition n as listed (from 1), or null.
    const PartitionEntry* Listed(size_t n) const {
        return n >= 1 && n <= partitions_.size() ? &partitions_[n - 1] : nullptr;
    }
    // The first listed partition on the drive (from 1), 0 when none is.
    size_t FirstPartitionOn(int drive) const;
    // Drives that could not be read; some only for lack of rights.
    const std::vector<UnreadableDrive>& Unreadable() const { return survey_.Unreadable; }
    bool DrivesNeedRights() const;

    // ---- Rescue maps ----
    // Reads the rescue map given for each drive (drive number -> map file),
    // and for every image file without one the map beside it ("IMAGE.map" or
    // "IMAGE.mapfile") when there is one: the areas a map does not call
    // rescued read as unreadable from then on, in the scan and the restore.
    std::vector<RescueMapReading> ReadRescueMaps(const std::map<int, std::string>& given);

    // ---- Imaging ----
    // What an imaging run of the drive reads: the whole drive (partition 0),
    // or listed partition n, which must lie on it. nullopt, with the reason
    // in *why, when there is no such drive or partition or its size cannot be told.
    std::optional<ImagingSource> ImagingSourceOf(int drive, size_t partition, std::string* why);
    // Images the request's source (see drive_imaging.h); bad sectors met are
    // unreadable for the rest of the session.
    ImagingOutcome ImageDrive(const ImagingRequest& request, ImagingProgress& progress) {
        return vantrel::ImageDrive(disks_, request, progress);
    }

    // ---- BitLocker ----
    // What the metadata of listed BitLocker partition n says, in a few words ("" when unread).
    std::string BitLockerFacts(size_t n);
    // The listed partition of the clear volume that unlocking BitLocker
    // partition n added, or 0; and, the other way, the BitLocker partition a
    // listed partition is the clear volume of, or 0.
    size_t UnlockedVolumeOf(size_t n) const;
    size_t BitLockerPartitionOf(size_t n) const;
    // BitLocker partition n was unlocked in this session (its clear volume
    // may hold no NTFS: BitLocker To Go keeps FAT or exFAT inside).
    bool BitLockerUnlocked(size_t n) const;
    // Listed BitLocker partition n has its protection suspended: it opens without a key.
    bool BitLockerSuspended(size_t n);
    // Unlocks listed BitLocker partition n with the key (a recovery password
    // is checked first; no key opens only a volume whose protection is
    // suspended) and adds its clear volume as a drive for this session. The
    // drives are not listed again: ReadDriveTables or ListDrives does it.
    UnlockOutcome UnlockBitLocker(size_t n, bitlocker::BitLockerKey key,
                                  const std::function<bool(int)>& progress = nullptr);

    // ---- Scan ----
    // Checks the request (the partition, the mask, once) and, for a partition
    // that can be scanned, its first sector: a damaged one is offered to be
    // rewritten from its copy through the prompt.
    PreparedScan PrepareScan(const ScanRequest& request, UserPrompt& prompt, const LanguageFile& texts);
    // Runs a prepared scan; what it finds replaces what the session held.
    ScanOutcome RunScan(const PreparedScan& scan, ScanEvents& events);

    // ---- Restore ----
    // Whether the folder lies on listed partition n (before a scan), or on
    // the partition scanned last (n == 0).
    DestinationCheck CheckRestoreFolder(const std::string& folder, size_t n = 0) const;
    // Restores the files planned (see restore_plan.h) from what the last scan found.
    RestoreTally Restore(const RestoreRequest& request, const std::vector<RestoreItem>& items, RestoreProgress& progress);

private:
    // After a scan: the files found by their content in the unclaimed
    // clusters, under "Files without a record" by kind.
    void CarveFiles(const PreparedScan& scan, ScanEvents& events, ScanOutcome& outcome);

    // The tables' partitions and the volumes found, in the order of their numbers.
    void Relist();
    // The BitLocker partition whose clear volume is the drive, or 0.
    size_t BitLockerPartitionUnlockedAs(int clearDrive) const;

    SectorAccess disks_;
    DriveSurvey survey_;                      // what the drives' tables list
    std::vector<PartitionEntry> lost_;        // the volumes found, in the order found
    std::vector<PartitionEntry> partitions_;  // as listed: partition n at n - 1
    // The clear volumes' drives, by the first sector and drive of the BitLocker partition each was unlocked from.
    std::map<std::pair<int, uint64_t>, int> unlocked_;
    ScanSession found_;
};

}  // namespace vantrel
