#include "disk/partition_discovery.h"

#include <cstring>
#include <set>

#include "platform/drive_map.h"

namespace vantrel {
namespace {

constexpr int kFirstEntryOffset = 446;
constexpr int kEntrySize = 16;

int32_t ReadInt32(const unsigned char* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                 static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

struct Listing {
    platform::IniDocument& doc;
    int count = 0;

    void Add(int drive, const char* type, int32_t size, int32_t start, int32_t sectors) {
        std::string section = std::to_string(++count);
        doc.WriteString(section, "Drive", std::to_string(drive));
        doc.WriteString(section, "Type", type);
        doc.WriteString(section, "Size", std::to_string(size));
        doc.WriteString(section, "StartSector", std::to_string(start));
        doc.WriteString(section, "SectorCount", std::to_string(sectors));
    }
};

void WalkDrive(SectorAccess& disks, int drive, Listing& listing) {
    const std::string driveText = std::to_string(drive);
    unsigned char table[kSectorSize];
    if (!disks.ReadSectors(driveText, 0, table, kSectorSize)) return;

    int32_t tableSector = 0;
    int32_t extendedStart = 0;  // first sector of the extended partition
    bool inExtended = false;
    std::set<uint32_t> tablesRead{0};
    for (int tables = 1;; ++tables) {
        std::optional<int32_t> next;
        for (int k = 0; k < 4; ++k) {
            const unsigned char* entry = table + kFirstEntryOffset + kEntrySize * k;
            uint8_t type = entry[4];
            int32_t start = ReadInt32(entry + 8);
            int32_t count = ReadInt32(entry + 12);
            int32_t size = count / kSectorsPerGiB;
            const char* name = PartitionTypeName(type);
            if (size >= kSmallestListedGiB && name && start >= 1 && count >= 1) {
                if (IsExtendedLink(type)) {
                    // The first link of a table is the one followed.
                    if (!next) next = inExtended ? Add32(extendedStart, start) : start;
                } else {
                    listing.Add(drive, name, size, Add32(tableSector, start), count - 1);
                }
            }
            if (start < 1 || count < 1) break;  // the table ends here
        }
        if (!next) return;
        if (!inExtended) extendedStart = *next;
        inExtended = true;
        tableSector = *next;
        if (tables >= kMaxTableSectorsPerDrive || !tablesRead.insert(static_cast<uint32_t>(tableSector)).second)
            return;  // a chain that loops or never ends
        if (!disks.ReadSectors(driveText, static_cast<uint32_t>(tableSector), table, kSectorSize)) return;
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

int ListPartitions(SectorAccess& disks, platform::IniDocument& driveList) {
    Listing listing{driveList};
    for (int drive = 0; drive <= platform::DriveMap::kHighestDrive; ++drive) WalkDrive(disks, drive, listing);
    return listing.count;
}

}  // namespace vantrel
