#pragma once
// The words of the drive tree and of the list of drives: each drive by what
// stands behind it ("disk.img (64 GB)", "Samsung SSD 870 (932 GB)",
// "Volume C: (237 GB)", "Unlocked BitLocker drive 1 (100 MB)"), each
// partition by its number, type, size and label ("Drive 1 (NTFS, 64 GB)
// Photos"; "Drive 2 (unlocked BitLocker drive 1)"), and the tip that says
// all of it where the tree cuts a caption short.
#include <cstddef>
#include <string>

#include "frontend/language_file.h"
#include "frontend/size_text.h"
#include "partitions/drive_description.h"
#include "partitions/drive_list.h"

namespace vantrel {

std::string DeviceCaption(const LanguageFile& texts, const SizeUnits& units, int drive, const DriveDescription& d);
std::string DeviceTip(const LanguageFile& texts, int drive, const DriveDescription& d);

// unlockedFrom: the BitLocker partition whose clear volume holds the partition, or 0.
std::string PartitionCaption(const LanguageFile& texts, const SizeUnits& units, size_t n, const PartitionEntry& e,
                             size_t unlockedFrom);
std::string PartitionTip(const LanguageFile& texts, const SizeUnits& units, size_t n, const PartitionEntry& e,
                         size_t unlockedFrom);

// The partition's type as the list shows it: "NTFS", "NTFS (found)", "BitLocker".
std::string PartitionTypeText(const LanguageFile& texts, const PartitionEntry& e);

}  // namespace vantrel
