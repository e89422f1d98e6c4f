#pragma once
// The header of an MFT record, read once into a value: what the record is
// (its number and sequence number, in use or not, a folder or not) and where
// its parts lie. The first kBytes of the record must be readable.
#include <cstdint>

#include "base/little_endian.h"

namespace vantrel {

struct RecordHeader {
    static constexpr uint32_t kBytes = 0x30;

    uint16_t UpdateSequenceOffset = 0;  // 0x04
    uint16_t UpdateSequenceCount = 0;   // 0x06: the check value and one entry per 512 bytes
    uint16_t Sequence = 0;              // 0x10: how many times the record was freed since the volume was made
    uint16_t FirstAttribute = 0;        // 0x14
    uint8_t Flags = 0;                  // 0x16, the low byte: bit 0 in use, bit 1 a folder
    uint32_t UsedSize = 0;              // 0x18
    uint32_t AllocatedSize = 0;         // 0x1C: the record size
    uint64_t BaseReference = 0;         // 0x20: the base record's reference; 0 for a base record
    uint64_t Number = 0;                // the record's own number, 48 bits: 0x2C low 32, 0x2A high 16

    bool InUse() const { return (Flags & 0x01) != 0; }
    bool IsFolder() const { return (Flags & 0x02) != 0; }
    bool IsBase() const { return BaseReference == 0; }
    // Neither in use nor a folder: a deleted file's record, or one never used.
    bool IsFreeFile() const { return Flags == 0; }
};

inline RecordHeader ReadRecordHeader(const unsigned char* record) {
    RecordHeader h;
    h.UpdateSequenceOffset = ReadU16(record + 0x04);
    h.UpdateSequenceCount = ReadU16(record + 0x06);
    h.Sequence = ReadU16(record + 0x10);
    h.FirstAttribute = ReadU16(record + 0x14);
    h.Flags = record[0x16];
    h.UsedSize = ReadU32(record + 0x18);
    h.AllocatedSize = ReadU32(record + 0x1C);
    h.BaseReference = ReadU64(record + 0x20);
    h.Number = ReadU32(record + 0x2C) | uint64_t{ReadU16(record + 0x2A)} << 32;
    return h;
}

}  // namespace vantrel
