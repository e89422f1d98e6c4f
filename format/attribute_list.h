#pragma once
// $ATTRIBUTE_LIST: where the attributes of a file that fill more than one MFT
// record lie. Each entry names an attribute (type, name, the first VCN of the
// piece it describes) and the record that holds it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel {

struct AttributeListEntry {
    uint32_t Type = 0;
    uint8_t NameLength = 0;  // UTF-16 units; 0 for the unnamed attribute
    uint64_t FirstVcn = 0;
    uint64_t RecordNumber = 0;  // 48 bits
    uint16_t Sequence = 0;
    uint16_t AttributeId = 0;
};

// The entries of an attribute list's value, in their order; decoding ends at
// an entry that is too short or would reach past the value.
std::vector<AttributeListEntry> DecodeAttributeList(const unsigned char* bytes, size_t size);

}  // namespace vantrel
