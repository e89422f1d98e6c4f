#pragma once
// A file whose attributes fill more than one MFT record: its base record's
// $ATTRIBUTE_LIST names the extension records that hold the rest. Each
// extension record names its base record in its header; one that names
// another file (its record was given to a new file since) is not the file's.
#include <cstdint>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/mft_records.h"

namespace vantrel {

// No attribute list a scan reads is longer than this.
inline constexpr size_t kLargestAttributeList = 1u << 20;

struct FileRecordSet {
    // The base record first, then each extension record the list names, once
    // each, in list order, then those the index knows to name the base that
    // the list left out; all with fix-ups applied.
    std::vector<const unsigned char*> Records;
    // A record the list names is not in the image or belongs to another
    // file, or the list itself could not be read.
    bool Missing = false;
};

// The offset of the record's $ATTRIBUTE_LIST, 0 when it has none.
uint32_t AttributeListOffset(const unsigned char* record, uint32_t recordSize);

// base: the base record (fix-ups applied) of record number baseNumber.
// volume: where a list kept outside the record is read; may be null, and
// then such a list counts as missing.
FileRecordSet RecordsOfFile(const MftRecords& mft, const unsigned char* base, uint64_t baseNumber, PartitionReader* volume);

// Whether an extension record's reference to its base fits the base record:
// the same record number, and a sequence number that still names the base.
bool ExtensionBelongsTo(const unsigned char* extension, const unsigned char* base, uint64_t baseNumber);

}  // namespace vantrel
