/*
 * Fills in missing labels in place, one entry at a time. The boot sector gives the byte position
 * of the volume's record, the whole sectors around it are read, and VolumeNameOfRecord gets the
 * name from the bytes cut out. Any step that fails leaves that label empty and goes on to the next
 * entry.
 */
#include "partitions/volume_label.h"

#include <limits>

#include "format/volume_name.h"

namespace vantrel {

void ReadVolumeLabels(SectorAccess& disks, std::vector<PartitionEntry>& entries) {
    for (PartitionEntry& e : entries) {
        if (!e.FirstSectorVolume || !e.Label.empty()) continue;
        const NtfsBootSector& boot = *e.FirstSectorVolume;
        const uint32_t sector = e.BytesPerSector;
        if (sector == 0 || boot.BytesPerRecord == 0 ||
            boot.MftCluster > std::numeric_limits<uint64_t>::max() / boot.BytesPerCluster / 2)
            continue;
        // The record, in the whole sectors that hold it.
        const uint64_t byte = boot.MftCluster * boot.BytesPerCluster + uint64_t{kVolumeFileRecord} * boot.BytesPerRecord;
        const uint64_t first = byte / sector, within = byte % sector;
        // Rounded up to whole sectors: a 1024-byte record at byte 3072 of a 4096-byte sector needs
        // (3072 + 1024 + 4095) / 4096 = 1.
        const uint64_t count = (within + boot.BytesPerRecord + sector - 1) / sector;
        if (first >= e.Sectors || count > 64) continue;
        std::vector<unsigned char> bytes(count * sector);
        if (!disks.ReadSectors(std::to_string(e.Drive), e.StartSector + first, bytes.data(), bytes.size())) continue;
        std::vector<unsigned char> record(bytes.begin() + static_cast<long>(within),
                                          bytes.begin() + static_cast<long>(within + boot.BytesPerRecord));
        if (const std::optional<std::string> label = VolumeNameOfRecord(std::move(record))) e.Label = *label;
    }
}

}  // namespace vantrel
