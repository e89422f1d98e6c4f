#pragma once
// MFT records found anywhere in a partition's bytes by their own evidence: the
// "FILE" signature at a multiple of 512 bytes, the record size the scan
// expects in the header, an update sequence array that checks in every
// 512-byte block, and a sane header (the first attribute after the array,
// used size within the record). Records of NTFS 3.1 (Windows XP and later),
// whose header holds the record's own number, are the ones found.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantrel {

struct FoundRecord {
    uint64_t Offset = 0;       // its first byte in the partition
    uint64_t Number = 0;       // its record number (48 bits)
    uint64_t LogSequence = 0;  // the $LogFile sequence number of its last change
};

// The records found so far: their places only (24 bytes each, whatever the
// record size), so that a partition full of stale records costs little
// memory; their bytes are read again from the partition where needed.
struct FoundRecords {
    std::vector<FoundRecord> Records;
};

// Reads the record-size bytes at a partition offset as they lie (fix-ups
// not put back); false when the read fails.
using RecordReader = std::function<bool(uint64_t offset, unsigned char* record)>;

// Whether the record size's worth of bytes at record are an MFT record of
// that size by their own evidence. Reads them only.
bool LooksLikeMftRecord(const unsigned char* record, uint32_t recordSize);

// Every record in data (the partition's bytes from partitionOffset), each
// starting at a multiple of 512 bytes and wholly inside data, appended to out.
void FindRecordsIn(const unsigned char* data, size_t size, uint64_t partitionOffset, uint32_t recordSize,
                   FoundRecords& out);

}  // namespace vantrel
