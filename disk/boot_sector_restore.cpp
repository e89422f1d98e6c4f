/*
 * Decides whether a partition begins with a boot sector and, when it does not, searches for a copy
 * to write there. A volume is reported only when it parses as NTFS and fits the partition. In the
 * main check one sector buffer carries the result: the copy or backup found stays in it and is
 * what gets written, so nothing may reuse the buffer between the search and the write.
 */
#include "disk/boot_sector_restore.h"

#include <algorithm>
#include <vector>

namespace vantrel {
namespace {

std::optional<NtfsBootSector> VolumeIn(const std::vector<unsigned char>& sector, const PartitionGeometry& partition) {
    std::optional<NtfsBootSector> volume = ParseNtfsBootSector(sector.data(), sector.size());
    if (volume && !VolumeFitsPartition(*volume, partition)) volume.reset();
    return volume;
}

}  // namespace

bool HasBootSectorSignature(const unsigned char* sector) {
    return sector[0] == 0xEB && sector[510] == 0x55 && sector[511] == 0xAA;
}

std::optional<NtfsBootSector> FindBackupBootSector(SectorAccess& disks, const SelectedPartition& partition,
                                                   std::vector<unsigned char>* found) {
    const PartitionGeometry& g = partition.Geometry;
    const uint32_t driveSector = std::max<uint32_t>(g.BytesPerSector, 512);
    // The geometry carries the table's sector count minus one, so one sector is added back;
    // without it the candidates below would be worked out from a partition one sector too short.
    const uint64_t partitionBytes = g.ByteSize() + driveSector;  // the table's whole count
    // The backup lies in the volume's last sector of its own size: try each size.
    std::vector<uint64_t> offsets;
    // The size is rounded down to whole NTFS sectors, then one such sector is taken off. For
    // 1,049,088 bytes (2,049 sectors of 512) the candidates are 1,048,576, 1,047,552, 1,046,528
    // and 1,044,480.
    for (uint64_t ntfsSector = 512; ntfsSector <= 4096; ntfsSector *= 2)
        if (partitionBytes >= ntfsSector) offsets.push_back(partitionBytes / ntfsSector * ntfsSector - ntfsSector);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<unsigned char> sector(driveSector);
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        // Reads begin on a drive sector, so with 4,096-byte sectors a candidate that lies inside
        // one is passed over.
        if (*it % driveSector != 0) continue;
        if (!disks.ReadSectors(partition.Drive, g.FirstSector + *it / driveSector, sector.data(), driveSector)) continue;
        std::optional<NtfsBootSector> volume = VolumeIn(sector, g);
        // Parsing is not enough: the volume must end exactly at this offset, which rules out a
        // boot sector that describes a volume of another length.
        if (volume && volume->VolumeBytes() == *it) {
            if (found) *found = sector;
            return volume;
        }
    }
    return std::nullopt;
}

BootSectorOutcome FindBootRecord(SectorAccess& disks, const SelectedPartition& partition, UserPrompt& prompt,
                                 const LanguageFile& texts, const std::function<void()>& pump) {
    BootSectorOutcome outcome;
    const std::string& drive = partition.Drive;
    const uint64_t start = partition.Geometry.FirstSector;
    const uint32_t sectorSize = std::max<uint32_t>(partition.Geometry.BytesPerSector, 512);
    std::vector<unsigned char> sector(sectorSize);
    if (disks.ReadSectors(drive, start, sector.data(), sectorSize) && HasBootSectorSignature(sector.data())) {
        outcome.Check = BootSectorCheck::FirstSectorGood;
        outcome.Volume = VolumeIn(sector, partition.Geometry);
        // A first sector that says nothing usable: the backup may still tell the sizes.
        if (!outcome.Volume) outcome.Volume = FindBackupBootSector(disks, partition);
        return outcome;
    }

    bool found = false;
    // A failed read counts as no match and the search moves on. The loop stops at the first match,
    // which leaves that copy in sector.
    for (uint64_t i = 1; i <= kBootCopyCandidates && !found; ++i) {
        if (pump) pump();
        found = disks.ReadSectors(drive, start + 1 + i, sector.data(), sectorSize) &&
                HasBootSectorSignature(sector.data());
    }
    if (found) {
        // The signature alone makes a copy worth offering, so Volume may stay empty here and the
        // questions below are still asked.
        outcome.Volume = VolumeIn(sector, partition.Geometry);
    } else {
        outcome.Volume = FindBackupBootSector(disks, partition, &sector);
        // Check still holds its default, NoCopyFound.
        if (!outcome.Volume) return outcome;
        outcome.FromBackup = true;
    }

    // Set before the questions, so that the container exit and a "no" to either question return
    // Declined; only an attempted write changes it.
    outcome.Check = BootSectorCheck::Declined;
    if (disks.IsImageContainer(drive)) {
        // A container's sectors are the container's own business: nothing is written there.
        prompt.Inform(texts.LangText("RestoreImages", "ContainerReadOnly",
                                     "Boot sector copy found, but this disk image is kept in a container format "
                                     "(E01, VHD, VHDX, VMDK or split) that Vantrel only reads: it was not written."));
        return outcome;
    }
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message3", "Boot sector copy found. Rewrite it?")))
        return outcome;
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message4",
                                       "Important! Do you understand what you are doing and wish to continue?")))
        return outcome;
    if (!disks.WriteSectors(drive, start, sector.data(), sectorSize)) {
        outcome.Check = BootSectorCheck::WriteFailed;
        return outcome;
    }
    prompt.Inform(texts.LangText("RestoreImages", "Message5", "Boot image applyed!"));
    outcome.Check = BootSectorCheck::Rewritten;
    return outcome;
}

}  // namespace vantrel
