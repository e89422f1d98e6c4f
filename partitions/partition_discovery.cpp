#include "partitions/partition_discovery.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "bitlocker/bitlocker_metadata.h"
#include "format/boot_mark.h"
#include "partitions/boot_sector_check.h"
#include "disk/gpt.h"
#include "base/little_endian.h"
#include "format/ntfs_boot_sector.h"
#include "platform/drive_map.h"

namespace vantrel {
namespace {

constexpr int kFirstEntryOffset = 446;
constexpr int kEntrySize = 16;
constexpr uint8_t kNtfsType = 0x07;
constexpr uint8_t kProtectiveType = 0xEE;

// A partition as a table describes it, before its contents are looked at.
struct Candidate {
    uint64_t start = 0;
    uint64_t count = 0;  // sectors
    bool ntfsType = false;  // MBR 0x07 or GPT basic data
};

// The first sector of a volume that BitLocker encrypts (its NTFS lies under the encryption).
bool IsBitLockerVolume(const std::vector<unsigned char>& first) {
    return bitlocker::BitLockerStartOf(first.data(), first.size()) != bitlocker::BitLockerStart::None;
}

// A boot sector that names a file system other than NTFS.
bool NamesAnotherFileSystem(const unsigned char* s) {
    if (!EndsWithBootMark(s)) return false;
    return std::memcmp(s + 3, "EXFAT   ", 8) == 0 || std::memcmp(s + 3, "ReFS", 4) == 0 ||
           std::memcmp(s + 0x36, "FAT", 3) == 0 || std::memcmp(s + 0x52, "FAT32", 5) == 0;
}

// The MBR walk: primary entries, then the chain of extended boot records.
std::vector<Candidate> MbrCandidates(SectorAccess& disks, const std::string& drive, std::vector<unsigned char> table) {
    std::vector<Candidate> out;
    const uint32_t sectorSize = static_cast<uint32_t>(table.size());
    uint64_t tableSector = 0, extendedStart = 0;
    bool inExtended = false;
    std::set<uint64_t> tablesRead{0};
    for (int tables = 1;; ++tables) {
        std::optional<uint64_t> next;
        for (int k = 0; k < 4; ++k) {
            const unsigned char* entry = table.data() + kFirstEntryOffset + kEntrySize * k;
            const uint8_t type = entry[4];
            const uint64_t start = ReadU32(entry + 8), count = ReadU32(entry + 12);
            // An empty slot: the entries after it still count (a partition deleted from the
            // middle of a table leaves its slot empty).
            if (start < 1 || count < 1) continue;
            if (IsExtendedLink(type)) {
                // The first link of a table is the one followed.
                if (!next) next = inExtended ? extendedStart + start : start;
            } else if (type != 0) {
                out.push_back(Candidate{tableSector + start, count, type == kNtfsType});
            }
        }
        if (!next) return out;
        if (!inExtended) extendedStart = *next;
        inExtended = true;
        tableSector = *next;
        if (tables >= kMaxTableSectorsPerDrive || !tablesRead.insert(tableSector).second)
            return out;  // a chain that loops or never ends
        if (!disks.ReadSectors(drive, tableSector, table.data(), sectorSize)) return out;
    }
}

// The GPT at lba: its header and its entries, both with their CRCs right.
std::optional<std::vector<GptEntry>> GptAt(SectorAccess& disks, const std::string& drive, uint64_t lba) {
    const uint32_t sectorSize = disks.SectorSize(drive);
    std::vector<unsigned char> sector(sectorSize);
    if (!disks.ReadSectors(drive, lba, sector.data(), sectorSize)) return std::nullopt;
    std::optional<GptHeader> header = ParseGptHeader(sector.data(), sectorSize, lba);
    if (!header) return std::nullopt;
    std::vector<unsigned char> entries((header->EntriesBytes() + sectorSize - 1) / sectorSize * sectorSize);
    if (!disks.ReadSectors(drive, header->EntriesLba, entries.data(), entries.size())) return std::nullopt;
    return ParseGptEntries(entries.data(), entries.size(), *header);
}

std::vector<Candidate> GptCandidates(const std::vector<GptEntry>& entries) {
    std::vector<Candidate> out;
    for (const GptEntry& e : entries)
        out.push_back(Candidate{e.FirstLba, e.LastLba - e.FirstLba + 1, e.Type == kBasicDataPartition});
    return out;
}

// An image file's sectors: 4096 bytes when its GPT header lies at byte 4096,
// or when the first partition of its MBR holds an NTFS boot sector only if
// its start is counted in 4096-byte sectors; else 512.
uint32_t ImageSectorSize(SectorAccess& disks, const std::string& drive) {
    disks.SetSectorSize(drive, 512);  // the contents are looked at in 512-byte units
    std::vector<unsigned char> head(8192);
    if (!disks.ReadSectors(drive, 0, head.data(), head.size())) return 512;
    // A volume by itself: its boot sector tells its sectors.
    if (std::optional<NtfsBootSector> boot = ParseNtfsBootSector(head.data(), 512))
        if (boot->BytesPerSector == 512 || boot->BytesPerSector == 4096) return boot->BytesPerSector;
    if (std::memcmp(head.data() + 512, "EFI PART", 8) == 0) return 512;
    if (std::memcmp(head.data() + 4096, "EFI PART", 8) == 0) return 4096;
    const uint64_t start = ReadU32(head.data() + kFirstEntryOffset + 8);
    if (start == 0) return 512;
    std::vector<unsigned char> sector(512);
    for (uint32_t size : {512u, 4096u}) {
        if (disks.ReadSectors(drive, start * size / 512, sector.data(), sector.size())) {
            std::optional<NtfsBootSector> boot = ParseNtfsBootSector(sector.data(), sector.size());
            if (boot && boot->BytesPerSector == size) return size;
        }
    }
    return 512;
}

// What the partition holds: listed as NTFS (or as BitLocker, which holds an
// NTFS volume under its encryption), or passed over. A first sector that is a
// boot sector of an NTFS volume that fits is kept with the entry.
bool HoldsNtfs(SectorAccess& disks, const std::string& drive, PartitionEntry& entry, bool ntfsType) {
    const SelectedPartition partition = entry.Selection();
    std::vector<unsigned char> first(std::max<uint32_t>(entry.BytesPerSector, 512));
    const bool readable = disks.ReadSectors(drive, entry.StartSector, first.data(), first.size());
    if (readable && IsBitLockerVolume(first)) {
        entry.Type = kBitLockerType;
        return true;
    }
    if (readable) {
        // The volume is judged against the partition its table names, even
        // where that reaches past the disk's end (the disk is read only to its end).
        PartitionGeometry asTheTableSays = partition.Geometry;
        asTheTableSays.SectorCount = entry.Sectors;
        std::optional<NtfsBootSector> boot = ParseNtfsBootSector(first.data(), first.size());
        if (boot && VolumeFitsPartition(*boot, asTheTableSays)) {
            if (HasBootSectorSignature(first.data())) entry.FirstSectorVolume = boot;
            return true;
        }
    }
    if (FindBackupBootSector(disks, partition)) return true;
    if (readable && NamesAnotherFileSystem(first.data())) return false;
    return ntfsType && entry.SizeGiB >= kSmallestDamagedGiB;
}

// A drive whose sector 0 is the boot sector of an NTFS volume that fits it:
// one partition from sector 0 over the whole drive (the volume and its
// backup boot sector).
std::optional<PartitionEntry> VolumeFillingTheDrive(SectorAccess& disks, int drive, const std::vector<unsigned char>& first) {
    const std::string driveText = std::to_string(drive);
    const std::optional<NtfsBootSector> boot = ParseNtfsBootSector(first.data(), first.size());
    const uint32_t sectorSize = static_cast<uint32_t>(first.size());
    if (!boot || boot->VolumeBytes() % sectorSize != 0) return std::nullopt;
    const uint64_t volumeSectors = boot->VolumeBytes() / sectorSize;
    PartitionEntry entry;
    entry.Drive = drive;
    entry.Type = "NTFS";
    entry.Table = "none";
    entry.StartSector = 0;
    // A drive whose size cannot be told holds what its volume says.
    entry.Sectors = disks.SectorCount(driveText).value_or(volumeSectors + 1);
    entry.BytesPerSector = sectorSize;
    entry.SizeGiB = entry.Sectors * sectorSize >> 30;
    if (!VolumeFitsPartition(*boot, entry.Selection().Geometry)) return std::nullopt;
    if (HasBootSectorSignature(first.data())) entry.FirstSectorVolume = boot;
    return entry;
}

void WalkDrive(SectorAccess& disks, int drive, DriveSurvey& survey) {
    const std::string driveText = std::to_string(drive);
    if (!disks.ReportsSectorSize(driveText)) disks.SetSectorSize(driveText, ImageSectorSize(disks, driveText));
    const uint32_t sectorSize = disks.SectorSize(driveText);
    std::vector<unsigned char> mbr(sectorSize);
    // Tables without the 0x55 0xAA mark are read too, as they always were.
    if (sectorSize < 512 || !disks.ReadSectors(driveText, 0, mbr.data(), sectorSize)) return;
    if (std::optional<PartitionEntry> whole = VolumeFillingTheDrive(disks, drive, mbr)) {
        survey.Partitions.push_back(*whole);
        return;
    }
    if (IsBitLockerVolume(mbr)) {  // an encrypted volume by itself
        PartitionEntry entry;
        entry.Drive = drive;
        entry.Type = kBitLockerType;
        entry.Table = "none";
        entry.Sectors = disks.SectorCount(driveText).value_or(0);
        entry.BytesPerSector = sectorSize;
        entry.SizeGiB = entry.Sectors * sectorSize >> 30;
        survey.Partitions.push_back(entry);
        return;
    }

    bool protective = false;
    for (int k = 0; k < 4; ++k) protective |= mbr[kFirstEntryOffset + kEntrySize * k + 4] == kProtectiveType;
    std::vector<Candidate> candidates;
    std::string table = "MBR";
    if (protective) {
        std::optional<std::vector<GptEntry>> entries = GptAt(disks, driveText, 1);
        table = "GPT";
        if (!entries) {
            // The primary table is damaged: its copy lies in the disk's last sector.
            std::optional<uint64_t> sectors = disks.SectorCount(driveText);
            if (sectors && *sectors > 1) entries = GptAt(disks, driveText, *sectors - 1);
            table = "GPT backup";
        }
        if (entries) candidates = GptCandidates(*entries);
        else survey.WithoutTable.push_back(drive);
    } else {
        candidates = MbrCandidates(disks, driveText, mbr);
        if (candidates.empty()) survey.WithoutTable.push_back(drive);
    }

    const std::optional<uint64_t> diskSectors = disks.SectorCount(driveText);
    for (const Candidate& c : candidates) {
        PartitionEntry entry;
        entry.Drive = drive;
        entry.Type = "NTFS";
        entry.Table = table;
        entry.StartSector = c.start;
        entry.Sectors = c.count;
        // A damaged or hostile entry may reach past the disk's end, even past
        // what 64 bits of bytes hold: it is read only to the disk's end, and said.
        if (diskSectors && (c.start >= *diskSectors || c.count > *diskSectors - c.start)) {
            entry.ReadableSectors = c.start >= *diskSectors ? 0 : *diskSectors - c.start;
            entry.CutAtDiskEnd = true;
        }
        entry.SizeGiB = c.count > (UINT64_MAX >> 12) ? (UINT64_MAX >> 30) : c.count * sectorSize >> 30;
        entry.BytesPerSector = sectorSize;
        if (HoldsNtfs(disks, driveText, entry, c.ntfsType)) survey.Partitions.push_back(entry);
    }
}

}  // namespace

bool IsExtendedLink(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

DriveSurvey SurveyDrives(SectorAccess& disks) {
    DriveSurvey survey;
    for (int drive : disks.Drives().Numbers()) {
        const platform::DriveSource* source = disks.Drives().Find(std::to_string(drive));
        if (!disks.CanRead(std::to_string(drive))) {
            survey.Unreadable.push_back(UnreadableDrive{drive, source->path, platform::DriveAccessDenied(*source)});
            continue;
        }
        WalkDrive(disks, drive, survey);
    }
    return survey;
}

std::vector<PartitionEntry> FindPartitions(SectorAccess& disks) { return SurveyDrives(disks).Partitions; }

}  // namespace vantrel
