/*
 * Lists the partitions of each drive by walking its master boot record and then the chain of
 * extended boot records. Each table's four entries are either added to the shared result or, for
 * an extended link, give the sector of the next table. A drive that cannot be read adds nothing,
 * and a chain that breaks off keeps what was found before the break.
 */
#include "disk/partition_discovery.h"

#include <optional>
#include <set>
#include <vector>

#include "disk/little_endian.h"
#include "platform/drive_map.h"

namespace vantrel {
namespace {

constexpr int kFirstEntryOffset = 446;
constexpr int kEntrySize = 16;

void WalkDrive(SectorAccess& disks, int drive, std::vector<PartitionEntry>& found) {
    const std::string driveText = std::to_string(drive);
    const uint32_t sectorSize = disks.SectorSize(driveText);
    std::vector<unsigned char> table(sectorSize);
    // The four entries end at byte 510, so a sector of at least 512 bytes keeps the reads below
    // inside the table.
    if (sectorSize < 512 || !disks.ReadSectors(driveText, 0, table.data(), sectorSize)) return;

    uint64_t tableSector = 0;
    uint64_t extendedStart = 0;  // first sector of the extended partition
    bool inExtended = false;
    std::set<uint64_t> tablesRead{0};
    for (int tables = 1;; ++tables) {
        std::optional<uint64_t> next;
        for (int k = 0; k < 4; ++k) {
            const unsigned char* entry = table.data() + kFirstEntryOffset + kEntrySize * k;
            const uint8_t type = entry[4];
            // Both fields are unsigned: an MBR partition may reach 2 TiB.
            const uint64_t start = ReadU32(entry + 8);
            const uint64_t count = ReadU32(entry + 12);
            const char* name = PartitionTypeName(type);
            PartitionEntry candidate;
            // Whole GiB, rounded down: 10,485,760 sectors of 512 bytes give 5 and pass the limit,
            // while one sector fewer gives 4 and does not.
            candidate.SizeGiB = count * sectorSize >> 30;
            if (candidate.SizeGiB >= kSmallestListedGiB && name && start >= 1 && count >= 1) {
                if (IsExtendedLink(type)) {
                    // The first link of a table is the one followed.
                    if (!next) next = inExtended ? extendedStart + start : start;
                } else {
                    candidate.Drive = drive;
                    candidate.Type = name;
                    // An entry's start counts from the table that holds it, so start 63 in a table
                    // at sector 1,500 is drive sector 1,563. For the master boot record
                    // tableSector is 0.
                    candidate.StartSector = tableSector + start;
                    candidate.SectorCount = count - 1;
                    candidate.BytesPerSector = sectorSize;
                    found.push_back(candidate);
                }
            }
            if (start < 1 || count < 1) break;  // the table ends here
        }
        if (!next) return;
        // Fixed by the first link and kept from then on, because later links count from it and not
        // from their own table: with the extended partition at 1,000, a link of 500 leads to
        // sector 1,500.
        if (!inExtended) extendedStart = *next;
        inExtended = true;
        tableSector = *next;
        // tables counts the master boot record too, so at most 1,024 tables are examined on a
        // drive. Sector 0 is in the set from the start, so a link back to it also ends the walk.
        if (tables >= kMaxTableSectorsPerDrive || !tablesRead.insert(tableSector).second)
            return;  // a chain that loops or never ends
        if (!disks.ReadSectors(driveText, tableSector, table.data(), sectorSize)) return;
    }
}

}  // namespace

const char* PartitionTypeName(uint8_t type) {
    switch (type) {
        case 0x01: return "FAT12";
        case 0x04: return "FAT16 <32 Mb";
        case 0x05: return "Extended";
        case 0x06: return "FAT16";
        case 0x07: return "NTFS";
        case 0x0B: return "FAT32";
        case 0x0C: return "FAT32 (LBA)";
        case 0x0E: return "FAT16 (LBA)";
        case 0x0F: return "Win Extended (LBA)";
        case 0x82: return "Linux swap";
        case 0x83: return "Linux";
        case 0x85: return "Linux extended";
        default: return nullptr;
    }
}

bool IsExtendedLink(uint8_t type) { return type == 0x05 || type == 0x0F; }

std::vector<PartitionEntry> FindPartitions(SectorAccess& disks) {
    std::vector<PartitionEntry> found;
    for (int drive : disks.Drives().Numbers())
        if (drive <= platform::DriveMap::kHighestDrive) WalkDrive(disks, drive, found);
    return found;
}

}  // namespace vantrel
