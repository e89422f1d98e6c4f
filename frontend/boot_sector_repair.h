#pragma once
// The questions before a scan whose partition's first sector is damaged: the
// copy that the check found is offered, and written over the first sector
// only after two explicit yes answers. The desktop program asks with its
// boxes, the command line on the terminal.
#include "partitions/boot_sector_check.h"
#include "frontend/language_file.h"
#include "frontend/user_prompt.h"

namespace vantrel {

enum class BootSectorRepair {
    NotNeeded,          // the first sector is good
    NoCopyFound,
    ContainerReadOnly,  // a copy was found on an image in a container, which is never written
    Declined,
    WriteFailed,
    Rewritten,
};

BootSectorRepair OfferBootSectorRepair(SectorAccess& disks, const SelectedPartition& partition,
                                       const BootSectorCheck& check, UserPrompt& prompt, const LanguageFile& texts);

}  // namespace vantrel
