#pragma once
// The volume's label: the $VOLUME_NAME attribute of the $Volume file (MFT
// record 3), a resident value of UTF-16 units. Read from the record's bytes
// as they lie on the disk (its fix-ups still to be applied).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr uint32_t kVolumeFileRecord = 3;

// The label, UTF-8 (empty for a volume without one); nullopt when the bytes
// are no sound record of the $Volume file.
std::optional<std::string> VolumeNameOfRecord(std::vector<unsigned char> record);

}  // namespace vantrel
