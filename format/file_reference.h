#pragma once
// A file reference, as NTFS stores one wherever a record names another (a
// file's parent folder, an extension record's base record, an attribute
// list's entries): the record number in the low 48 bits, the record's
// sequence number in the high 16.
//
// NTFS counts a record's sequence number up each time it frees the record.
// A reference still names the file it was written for while the record's
// number is the same, or one more once the record was freed (the file was
// deleted, perhaps with the one that referred to it); any other number means
// the record has been given to another file since.
#include <cstdint>

namespace vantrel {

inline uint64_t ReferenceRecord(uint64_t reference) { return reference & 0xFFFFFFFFFFFFull; }
inline uint16_t ReferenceSequence(uint64_t reference) { return static_cast<uint16_t>(reference >> 48); }
inline uint64_t MakeReference(uint64_t record, uint16_t sequence) {
    return ReferenceRecord(record) | uint64_t{sequence} << 48;
}

// Whether a record whose sequence number is now recordSequence (in use or
// freed) is still the one a reference carrying referenceSequence names.
inline bool SequenceStillNames(uint16_t referenceSequence, uint16_t recordSequence, bool recordInUse) {
    if (recordSequence == referenceSequence) return true;
    const uint16_t next = referenceSequence == 0xFFFF ? 1 : static_cast<uint16_t>(referenceSequence + 1);
    return !recordInUse && recordSequence == next;
}

}  // namespace vantrel
