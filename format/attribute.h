#pragma once
// The attributes of an MFT record: the walk from one header to the next, and
// the fields of one header, each read only where it lies inside the record.
#include <cstdint>
#include <optional>
#include <utility>

#include "base/little_endian.h"

namespace vantrel {

inline constexpr uint32_t kStandardInformationType = 0x10;
inline constexpr uint32_t kAttributeListType = 0x20;
inline constexpr uint32_t kFileNameType = 0x30;
inline constexpr uint32_t kDataType = 0x80;
inline constexpr uint32_t kIndexRootType = 0x90;
inline constexpr uint32_t kIndexAllocationType = 0xA0;
inline constexpr uint32_t kEndMarker = 0xFFFFFFFFu;

enum class AttributeWalkEnd {
    EndMarker,  // the chain ended where it should
    Stopped,    // the visitor asked to stop
    Broken,     // a header outside the record or a length of 0
};

// Calls visit(offset) for each attribute header from the first one on, until
// the end marker, until visit answers false, or until the chain breaks.
template <class Visit>
AttributeWalkEnd ForEachAttribute(const unsigned char* record, uint32_t recordSize, Visit&& visit) {
    uint64_t a = ReadU16(record + 0x14);  // the header's first attribute
    if (a >= recordSize) return AttributeWalkEnd::Broken;
    while (true) {
        if (a + 8 > recordSize) return AttributeWalkEnd::Broken;
        // The end marker ends the walk whatever follows it: Windows leaves
        // stray bytes there, the Linux driver zeros, and the records of both
        // are sound.
        if (ReadU32(record + a) == kEndMarker) return AttributeWalkEnd::EndMarker;
        const uint32_t length = ReadU32(record + a + 4);
        if (length == 0) return AttributeWalkEnd::Broken;
        if (!visit(static_cast<uint32_t>(a))) return AttributeWalkEnd::Stopped;
        a += length;
    }
}

// The header fields every attribute has.
struct AttributeHeader {
    uint32_t Type = 0;
    uint32_t Length = 0;
    bool NonResident = false;
    uint8_t NameLength = 0;  // UTF-16 units; 0 for the unnamed attribute
    uint16_t Flags = 0;      // 0x0001 compressed, 0x4000 encrypted, 0x8000 sparse
};
std::optional<AttributeHeader> AttributeAt(const unsigned char* record, uint32_t recordSize, uint32_t a);

// A resident attribute's value: its offset in the record and its length;
// nullopt when the value runs past the record.
std::optional<std::pair<uint32_t, uint32_t>> ResidentValueAt(const unsigned char* record, uint32_t recordSize,
                                                             uint32_t a);

// A non-resident attribute's fields.
struct NonResidentFields {
    uint64_t FirstVcn = 0;
    uint64_t LastVcn = 0;
    uint32_t RunsOffset = 0;  // from the record's first byte
    uint8_t CompressionUnit = 0;  // log2 of clusters per unit; 0 when not compressed
    int64_t AllocatedSize = 0;  // these three sizes are held by the piece that starts at VCN 0
    int64_t RealSize = 0;
    int64_t InitializedSize = 0;
};
std::optional<NonResidentFields> NonResidentAt(const unsigned char* record, uint32_t recordSize, uint32_t a);


}  // namespace vantrel
