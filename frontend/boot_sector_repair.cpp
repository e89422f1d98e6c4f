/*
 * Turns the result of a boot sector check into at most one write, through a chain of tests in
 * which the first that applies returns its outcome. The tests that need no answer come first, so
 * the user is asked only when a copy exists and the disk can take it. WriteBootSectorCopy stands
 * behind all of them and is the only call here that writes.
 */
#include "frontend/boot_sector_repair.h"

namespace vantrel {

BootSectorRepair OfferBootSectorRepair(SectorAccess& disks, const SelectedPartition& partition,
                                       const BootSectorCheck& check, UserPrompt& prompt, const LanguageFile& texts) {
    // Tested before the copy, so a copy found beside a good first sector is not offered.
    if (check.FirstSectorGood) return BootSectorRepair::NotNeeded;
    if (check.Copy.empty()) return BootSectorRepair::NoCopyFound;
    if (disks.IsUnlockedVolume(partition.Drive)) {
        // The clear bytes of an encrypted volume: writing them would need the volume's keys and a cipher's write.
        prompt.Inform(texts.LangText("RestoreImages", "EncryptedReadOnly",
                                     "Boot sector copy found, but this volume is read through BitLocker's "
                                     "decryption, which Vantrel never writes: it was not written."));
        // Shares its result with the container case below; only the message tells the two apart.
        return BootSectorRepair::ContainerReadOnly;
    }
    if (disks.IsImageContainer(partition.Drive)) {
        // A container's sectors are the container's own business: nothing is written there.
        prompt.Inform(texts.LangText("RestoreImages", "ContainerReadOnly",
                                     "Boot sector copy found, but this disk image is kept in a container format "
                                     "(E01, VHD, VHDX, VMDK or split) that Vantrel only reads: it was not written."));
        return BootSectorRepair::ContainerReadOnly;
    }
    // A no to either question returns before the write, and no message follows it.
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message3", "Boot sector copy found. Rewrite it?")))
        return BootSectorRepair::Declined;
    if (!prompt.Confirm(texts.LangText("RestoreImages", "Message4",
                                       "Important! Do you understand what you are doing and wish to continue?")))
        return BootSectorRepair::Declined;
    if (!WriteBootSectorCopy(disks, partition, check.Copy)) {
        prompt.Inform(texts.LangText("RestoreImages", "WriteFailed",
                                     "The boot sector copy could not be written: the disk refused the write."));
        return BootSectorRepair::WriteFailed;
    }
    prompt.Inform(texts.LangText("RestoreImages", "Message5", "Boot image applyed!"));
    return BootSectorRepair::Rewritten;
}

}  // namespace vantrel
