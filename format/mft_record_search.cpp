#include "format/mft_record_search.h"

#include "base/little_endian.h"
#include "format/record_header.h"

namespace vantrel {

namespace {
constexpr uint32_t kBlock = 512;
}  // namespace

bool LooksLikeMftRecord(const unsigned char* record, uint32_t recordSize) {
    if (recordSize < 1024 || recordSize % kBlock != 0) return false;
    if (record[0] != 'F' || record[1] != 'I' || record[2] != 'L' || record[3] != 'E') return false;
    const RecordHeader h = ReadRecordHeader(record);
    if (h.AllocatedSize != recordSize) return false;
    // The array: the check value, then one entry per 512-byte block.
    const uint32_t entries = recordSize / kBlock;
    // The array at 0x30 or later: the layout of NTFS 3.1 (Windows XP on), whose
    // header holds the record's own number.
    if (uint32_t{h.UpdateSequenceCount} != entries + 1 || h.UpdateSequenceOffset < 0x30 || h.UpdateSequenceOffset % 2 != 0)
        return false;
    const uint32_t arrayEnd = h.UpdateSequenceOffset + 2u * h.UpdateSequenceCount;
    if (h.FirstAttribute < arrayEnd || h.FirstAttribute % 8 != 0 || uint32_t{h.FirstAttribute} + 8 > h.UsedSize ||
        h.UsedSize > recordSize || h.UsedSize % 8 != 0)
        return false;
    const unsigned char* check = record + h.UpdateSequenceOffset;
    for (uint32_t block = 1; block <= entries; ++block) {
        const unsigned char* end = record + block * kBlock - 2;
        if (end[0] != check[0] || end[1] != check[1]) return false;
    }
    return true;
}

void FindRecordsIn(const unsigned char* data, size_t size, uint64_t partitionOffset, uint32_t recordSize,
                   FoundRecords& out) {
    if (recordSize < 1024 || size < recordSize) return;
    // Blocks are taken at multiples of 512 of the partition, whatever data's start.
    size_t p = static_cast<size_t>((kBlock - partitionOffset % kBlock) % kBlock);
    for (; p + recordSize <= size; p += kBlock) {
        const unsigned char* record = data + p;
        if (record[0] != 'F' || !LooksLikeMftRecord(record, recordSize)) continue;
        FoundRecord found;
        found.Offset = partitionOffset + p;
        found.Number = ReadRecordHeader(record).Number;
        found.LogSequence = ReadU64(record + 0x08);
        out.Records.push_back(found);
    }
}

}  // namespace vantrel
