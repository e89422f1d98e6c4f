#include "disk/boot_sector_restore.h"

#include <algorithm>
#include <vector>

namespace vantrel {

bool HasBootSectorSignature(const unsigned char* sector) {
    return sector[0] == 0xEB && sector[510] == 0x55 && sector[511] == 0xAA;
}

BootSectorCheck FindBootRecord(SectorAccess& disks, const SelectedPartition& partition, UserPrompt& prompt,
                               const LanguageFile& texts, const std::function<void()>& pump) {
    const std::string& drive = partition.Drive;
    const uint64_t start = partition.Geometry.FirstSector;
    const uint32_t sectorSize = std::max<uint32_t>(partition.Geometry.BytesPerSector, 512);
    std::vector<unsigned char> sector(sectorSize);
    if (disks.ReadSectors(drive, start, sector.data(), sectorSize) && HasBootSectorSignature(sector.data()))
        return BootSectorCheck::FirstSectorGood;

    bool found = false;
    for (uint64_t i = 1; i <= kBootCopyCandidates && !found; ++i) {
        if (pump) pump();
        found = disks.ReadSectors(drive, start + 1 + i, sector.data(), sectorSize) &&
                HasBootSectorSignature(sector.data());
    }
    if (!found) return BootSectorCheck::NoCopyFound;

    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message3", "Boot sector copy found. Rewrite it?")))
        return BootSectorCheck::Declined;
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message4",
                                       "Important! Do you understand what you are doing and wish to continue?")))
        return BootSectorCheck::Declined;
    if (!disks.WriteSectors(drive, start, sector.data(), sectorSize)) return BootSectorCheck::WriteFailed;
    prompt.Inform(texts.LangText("RestoreImages", "Message5", "Boot image applyed!"));
    return BootSectorCheck::Rewritten;
}

}  // namespace vantrel
