#include "disk/boot_sector_restore.h"

namespace vantrel {

bool HasBootSectorSignature(const unsigned char* sector) {
    return sector[0] == 0xEB && sector[510] == 0x55 && sector[511] == 0xAA;
}

BootSectorCheck FindBootRecord(SectorAccess& disks, const Selection& selection, UserPrompt& prompt,
                               const LanguageFile& texts, const std::function<void()>& pump) {
    const auto start = static_cast<uint32_t>(selection.PartitionStartSector);
    unsigned char sector[kSectorSize];
    if (disks.ReadSectors(selection.SelectedDrive, start, sector, kSectorSize) && HasBootSectorSignature(sector))
        return BootSectorCheck::FirstSectorGood;

    bool found = false;
    for (uint32_t i = 1; i <= kBootCopyCandidates && !found; ++i) {
        if (pump) pump();
        found = disks.ReadSectors(selection.SelectedDrive, start + 1 + i, sector, kSectorSize) &&
                HasBootSectorSignature(sector);
    }
    if (!found) return BootSectorCheck::NoCopyFound;

    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message3", "Boot sector copy found. Rewrite it?")))
        return BootSectorCheck::Declined;
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message4",
                                       "Important! Do you understand what you are doing and wish to continue?")))
        return BootSectorCheck::Declined;
    if (!disks.WriteSectors(selection.SelectedDrive, start, sector, kSectorSize)) return BootSectorCheck::WriteFailed;
    prompt.Inform(texts.LangText("RestoreImages", "Message5", "Boot image applyed!"));
    return BootSectorCheck::Rewritten;
}

}  // namespace vantrel
