#pragma once
// The partitions found on the drives, and the drive list file "Drives.txt"
// that other programs read: one numbered section per partition ("1", "2",
// ...) with the keys Drive, Type, Size (whole GiB), StartSector and
// SectorCount (the table's count minus one, in the drive's sectors: the
// figure the list has always shown, and the only place where it is one less
// than the partition's sectors). Other copies of the program may read the
// file, so those keys keep their meaning; newer facts go into keys of their
// own: SectorSize (bytes per sector of the drive, 512 when missing) and Table
// ("MBR", "GPT", "GPT backup" when the primary GPT was damaged and its backup
// was read, "none" for a volume that fills its drive or one found where no
// table lists it) and Label (the volume's label, when it has one). A volume
// found so has the Type "NTFS found".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/partition_reader.h"
#include "util/ini_file.h"

namespace vantrel {

inline constexpr const char* kDriveListFileName = "Drives.txt";
// The type of a volume that the search for lost partitions found.
inline constexpr const char* kFoundVolumeType = "NTFS found";
// The type of a volume that BitLocker encrypts: read through its drive letter
// on Windows once Windows has unlocked it.
inline constexpr const char* kBitLockerType = "BitLocker";

struct PartitionEntry {
    int Drive = 0;
    std::string Type;
    uint64_t SizeGiB = 0;  // the table's count in whole GiB
    uint64_t StartSector = 0;
    uint64_t Sectors = 0;  // the table's count
    uint32_t BytesPerSector = 512;
    std::string Table = "MBR";
    // What discovery read of the first sector: the NTFS volume it describes,
    // when it is a boot sector that fits the partition.
    std::optional<NtfsBootSector> FirstSectorVolume;
    // The table's entry reaches past the disk's end (a damaged table, or an
    // image cut short): it is listed as the table says, but read only to the
    // disk's end (ReadableSectors). Not kept in the drive list.
    bool CutAtDiskEnd = false;
    uint64_t ReadableSectors = 0;
    // The volume's label, as its $Volume file keeps it ("" when none); kept
    // in the drive list as Label.
    std::string Label;

    // The sector count as the drive list and its views show it: one less than the table's.
    uint64_t ListedSectorCount() const { return Sectors > 0 ? Sectors - 1 : 0; }
    // The partition's size in MiB, for partitions under 1 GiB.
    uint64_t SizeMiB() const { return Sectors * BytesPerSector >> 20; }
    // The partition as the scan and the restore see it.
    SelectedPartition Selection() const;
};

// A volume found where no table lists it, kept from one session to the next
// by the path of its drive (an image's file, a device's path).
struct RememberedVolume {
    std::string DrivePath;
    uint64_t StartSector = 0;
    uint64_t Sectors = 0;
};

// The file "FoundVolumes.txt" beside the drive list file: a numbered section
// per volume with the keys Path, StartSector and Sectors.
inline constexpr const char* kFoundVolumesFileName = "FoundVolumes.txt";
std::vector<RememberedVolume> ReadRememberedVolumes(const std::string& path);
bool WriteRememberedVolumes(const std::string& path, const std::vector<RememberedVolume>& volumes);

// Writes one numbered section per entry, in order, after those already there.
void WriteDriveList(const std::vector<PartitionEntry>& entries, util::IniDocument& driveList);

// One section read back, with the defaults of a damaged file.
PartitionEntry ReadPartitionEntry(const util::IniDocument& driveList, const std::string& section);
// Every section of the file, in file order.
std::vector<PartitionEntry> ReadPartitionEntries(const util::IniDocument& driveList);

// The file on disk: the old one is deleted when the object is made (what
// cannot be deleted is loaded and overwritten key by key), and Flush writes
// the whole list.
class DriveListFile {
public:
    explicit DriveListFile(std::string path);
    util::IniDocument& Document() { return doc_; }
    const std::string& Path() const { return path_; }
    bool Flush() const { return doc_.SaveAtomically(path_); }

private:
    std::string path_;
    util::IniDocument doc_;
};

}  // namespace vantrel
