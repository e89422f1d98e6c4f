#include "format/volume_name.h"

#include "format/mft_record.h"
#include "platform/text_encoding.h"

namespace vantrel {
namespace {
constexpr uint32_t kVolumeNameType = 0x60;
constexpr uint32_t kLongestLabelBytes = 2 * 128;  // NTFS keeps at most 128 units (Windows shows 32)
}  // namespace

std::optional<std::string> VolumeNameOfRecord(std::vector<unsigned char> record) {
    const auto size = static_cast<uint32_t>(record.size());
    if (size < 512 || !HasFileSignature(record.data()) || !ApplyCheckedFixups(record.data(), size)) return std::nullopt;
    const RecordHeader header = ReadRecordHeader(record.data());
    if (!header.IsBase() || !header.InUse() || header.Number != kVolumeFileRecord) return std::nullopt;
    std::string label;
    bool found = false;
    const AttributeWalkEnd end = ForEachAttribute(record.data(), size, [&](uint32_t a) {
        if (ReadU32(record.data() + a) != kVolumeNameType) return true;
        const auto value = ResidentValueAt(record.data(), size, a);
        if (!value || value->second > kLongestLabelBytes) return false;
        label = platform::Utf8FromUtf16Le(record.data() + value->first, value->second / 2);
        found = true;
        return false;
    });
    if (!found && end != AttributeWalkEnd::EndMarker) return std::nullopt;
    return label;
}

}  // namespace vantrel
