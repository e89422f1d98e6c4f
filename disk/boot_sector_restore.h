#pragma once
// Before a scan: when the partition's first sector is not a boot sector, look
// for a copy in the 63 sectors from start + 2 to start + 64 and, after two
// explicit yes answers, write that copy over the first sector. This is the
// only place that ever writes to a drive.
#include <functional>

#include "disk/partition_reader.h"
#include "disk/sector_access.h"
#include "frontend/language_file.h"
#include "frontend/user_prompt.h"

namespace vantrel {

inline constexpr int kBootCopyCandidates = 63;

// Byte 0 is 0xEB and bytes 510, 511 are 0x55 0xAA.
bool HasBootSectorSignature(const unsigned char* sector);

enum class BootSectorCheck { FirstSectorGood, NoCopyFound, Declined, WriteFailed, Rewritten };

// pump runs before each candidate read (the front end keeps its windows alive there).
BootSectorCheck FindBootRecord(SectorAccess& disks, const SelectedPartition& partition, UserPrompt& prompt,
                               const LanguageFile& texts, const std::function<void()>& pump);

}  // namespace vantrel
