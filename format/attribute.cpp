/*
 * Reads the fields of one attribute at byte a of an MFT record, after checking that they lie
 * inside the record. AttributeAt comes first, since its NonResident flag tells which of the other
 * two applies: both read from 0x10 on, with different layouts, and neither tests the flag.
 */
#include "format/attribute.h"

namespace vantrel {

std::optional<AttributeHeader> AttributeAt(const unsigned char* record, uint32_t recordSize, uint32_t a) {
    // Added in 64 bits, so that a large a cannot wrap past the check.
    if (uint64_t{a} + 0x10 > recordSize) return std::nullopt;
    AttributeHeader h;
    h.Type = ReadU32(record + a);
    h.Length = ReadU32(record + a + 4);
    h.NonResident = record[a + 8] != 0;
    h.NameLength = record[a + 9];
    h.Flags = ReadU16(record + a + 0x0C);
    return h;
}

std::optional<std::pair<uint32_t, uint32_t>> ResidentValueAt(const unsigned char* record, uint32_t recordSize,
                                                             uint32_t a) {
    if (uint64_t{a} + 0x16 > recordSize) return std::nullopt;
    const uint32_t length = ReadU32(record + a + 0x10);
    const uint64_t offset = uint64_t{a} + ReadU16(record + a + 0x14);
    // With a value at 0x50 and a length of 0x3C0, the end is 0x410, which a record of 0x400 bytes
    // refuses.
    if (offset + length > recordSize) return std::nullopt;
    return std::make_pair(static_cast<uint32_t>(offset), length);
}

std::optional<NonResidentFields> NonResidentAt(const unsigned char* record, uint32_t recordSize, uint32_t a) {
    if (uint64_t{a} + 0x40 > recordSize) return std::nullopt;
    NonResidentFields f;
    f.FirstVcn = ReadU64(record + a + 0x10);
    f.LastVcn = ReadU64(record + a + 0x18);
    const uint64_t runs = uint64_t{a} + ReadU16(record + a + 0x20);
    // Checks only where the run list starts.
    if (runs >= recordSize) return std::nullopt;
    f.RunsOffset = static_cast<uint32_t>(runs);
    f.CompressionUnit = record[a + 0x22];
    f.AllocatedSize = static_cast<int64_t>(ReadU64(record + a + 0x28));
    f.RealSize = static_cast<int64_t>(ReadU64(record + a + 0x30));
    f.InitializedSize = static_cast<int64_t>(ReadU64(record + a + 0x38));
    return f;
}

}  // namespace vantrel
