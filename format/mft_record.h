#pragma once
// One MFT record as it stands in the MFT image: the signature, the update
// sequence fix-up, the walk over attribute headers and the fields the scan
// reads. The record's size comes from the volume's geometry. Every read stays
// inside the record; a field that would reach past it is reported missing,
// never read.
#include <cstdint>
#include <optional>
#include <string>

#include "base/little_endian.h"
#include "format/attribute.h"
#include "format/file_reference.h"
#include "format/record_header.h"
#include "platform/image_memory.h"

namespace vantrel {

inline constexpr uint32_t kRootFolderRecord = 5;
// $Extend: the folder of the volume's own later files ($Quota, $ObjId,
// $Reparse, $UsnJrnl, ...), which lie in records past the first ones.
inline constexpr uint32_t kExtendFolderRecord = 11;
// Records 0 to 23 are the volume's own (its metadata files and records kept
// for them, each named with a leading "$"); a user's files begin after them.
inline constexpr uint32_t kFirstUserRecord = 24;
inline bool IsVolumeOwnFile(uint64_t recordNumber, const std::string& name) {
    return recordNumber < kFirstUserRecord && !name.empty() && name[0] == '$';
}
// The update sequence protects the last two bytes of every 512 bytes of a
// record, whatever the sector size.
inline constexpr uint32_t kUpdateSequenceStride = 512;

// Attribute offsets from the record's first byte, 0 when absent.
struct AttributeSpots {
    uint32_t StandardInformation = 0;
    uint32_t AttributeList = 0;
    uint32_t FileName = 0;
    uint32_t Data = 0;  // the unnamed one (named ones are other streams)
    uint32_t IndexRoot = 0;
    uint32_t IndexAllocation = 0;

    bool IsFolder() const { return IndexRoot != 0 || IndexAllocation != 0; }
};

// The four time stamps NTFS keeps for a file, as file times (100-nanosecond
// units since 1601, UTC).
struct NtfsTimes {
    int64_t Created = 0;
    int64_t Modified = 0;
    int64_t MftModified = 0;
    int64_t Accessed = 0;
};

// The first two bytes are "FI"; nothing else of the header is checked.
inline bool HasRecordSignature(const unsigned char* record) { return record[0] == 0x46 && record[1] == 0x49; }

// All four bytes "FILE": a record the volume wrote whole.
inline bool HasFileSignature(const unsigned char* record) {
    return record[0] == 'F' && record[1] == 'I' && record[2] == 'L' && record[3] == 'E';
}

// Checks that the last two bytes of every 512-byte block hold the update
// sequence number, then puts the saved bytes back. False, and the record left
// as it was, when the array does not fit the record or a block was not
// written with the rest (a damaged record).
bool ApplyCheckedFixups(unsigned char* record, uint32_t recordSize);

// Puts the saved update sequence entries back at the end of each 512-byte
// block. Entries whose source or target lies outside the record are skipped.
// Applying it twice gives the same bytes as applying it once, and the second
// time writes nothing.
void ApplyFixups(unsigned char* record, uint32_t recordSize);


// Walks the attribute headers from the first attribute, noting the last
// attribute of each tracked type, until the end marker or an attribute whose
// type byte is above $INDEX_ALLOCATION's. step() runs before each attribute and before the
// end marker; when it answers false the walk is abandoned. Also abandoned: a
// first attribute outside the record, a header that does not fit in the
// record, a length of 0 on any attribute but the end marker. Returns true
// when complete; the spots noted before an abandoned walk stay filled.
template <class Step>
bool WalkAttributes(const unsigned char* record, uint32_t recordSize, AttributeSpots& spots, Step&& step) {
    spots = {};
    bool stepsGoOn = true, pastTracked = false;
    const AttributeWalkEnd end = ForEachAttribute(record, recordSize, [&](uint32_t a) {
        if (!(stepsGoOn = step())) return false;
        switch (record[a]) {  // the type's low byte: every tracked type is below 0x100
            case kStandardInformationType: spots.StandardInformation = a; break;
            case kAttributeListType: spots.AttributeList = a; break;
            case kFileNameType: spots.FileName = a; break;
            case kDataType:
                if (a + 10 <= recordSize && record[a + 9] == 0) spots.Data = a;  // no name: the file's own data
                break;
            case kIndexRootType: spots.IndexRoot = a; break;
            case kIndexAllocationType: spots.IndexAllocation = a; break;
            default: break;
        }
        pastTracked = record[a] > kIndexAllocationType;
        return !pastTracked;
    });
    if (end == AttributeWalkEnd::EndMarker) return step();
    return end == AttributeWalkEnd::Stopped && stepsGoOn && pastTracked;
}

// $FILE_NAME at offset f: the name (narrow text), or nullopt when it runs past the record.
std::optional<std::string> FileNameAt(const unsigned char* record, uint32_t recordSize, uint32_t f);
// $FILE_NAME at offset f: the reference to the parent folder, record number
// and sequence number.
std::optional<uint64_t> ParentReferenceAt(const unsigned char* record, uint32_t recordSize, uint32_t f);
// $FILE_NAME at offset f: the four times stored with the name.
std::optional<NtfsTimes> FileNameTimesAt(const unsigned char* record, uint32_t recordSize, uint32_t f);
// $STANDARD_INFORMATION at offset s: the file's four times.
std::optional<NtfsTimes> StandardTimesAt(const unsigned char* record, uint32_t recordSize, uint32_t s);

struct DataSize {
    bool Resident = false;
    int64_t Size = 0;  // the value length, or the real size of non-resident data
};
// $DATA at offset d: resident or not, and its size; nullopt when the fields run past the record.
std::optional<DataSize> DataSizeAt(const unsigned char* record, uint32_t recordSize, uint32_t d);

}  // namespace vantrel
