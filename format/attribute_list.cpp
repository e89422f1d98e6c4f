/*
 * Walks the packed entries of an attribute list by their own lengths and keeps those decoded
 * before the first malformed one.
 */
#include "format/attribute_list.h"

#include "base/little_endian.h"
#include "format/file_reference.h"

namespace vantrel {
namespace {
// The last fixed field, the attribute id, takes two bytes at 0x18.
constexpr size_t kSmallestEntry = 0x1A;
}  // namespace

std::vector<AttributeListEntry> DecodeAttributeList(const unsigned char* bytes, size_t size) {
    std::vector<AttributeListEntry> entries;
    for (size_t at = 0; at + kSmallestEntry <= size;) {
        const unsigned char* e = bytes + at;
        const size_t length = ReadU16(e + 4);
        // The lower bound also keeps the loop moving, since a length of 0 would never advance it.
        if (length < kSmallestEntry || length > size - at) break;
        // A name must lie inside its entry.
        const size_t nameEnd = size_t{e[7]} + 2 * size_t{e[6]};
        // Three UTF-16 units at 0x1A end at 0x20.
        if (e[6] != 0 && nameEnd > length) break;
        AttributeListEntry entry;
        entry.Type = ReadU32(e);
        entry.NameLength = e[6];
        entry.FirstVcn = ReadU64(e + 8);
        const uint64_t reference = ReadU64(e + 0x10);
        entry.RecordNumber = ReferenceRecord(reference);
        entry.Sequence = static_cast<uint16_t>(reference >> 48);
        entry.AttributeId = ReadU16(e + 0x18);
        entries.push_back(entry);
        at += length;
    }
    return entries;
}

}  // namespace vantrel
