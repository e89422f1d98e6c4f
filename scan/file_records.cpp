/*
 * Gathers the records that hold one file's attributes. RecordsOfFile starts from the base record,
 * follows its attribute list, then adds what the index still ties to that base; each candidate has
 * to pass ExtensionBelongsTo. An unreadable list or a listed record that does not fit sets
 * Missing, and the set goes back with what was found.
 */
#include "scan/file_records.h"

#include <unordered_set>

#include "format/attribute.h"
#include "format/attribute_list.h"
#include "scan/attribute_value.h"

namespace vantrel {

uint32_t AttributeListOffset(const unsigned char* record, uint32_t recordSize) {
    AttributeSpots spots;
    WalkAttributes(record, recordSize, spots, [] { return true; });
    return spots.AttributeList;
}

bool ExtensionBelongsTo(const unsigned char* extension, const unsigned char* base, uint64_t baseNumber) {
    const uint64_t reference = ReadRecordHeader(extension).BaseReference;
    // Zero is the reference a base record carries; without this test such a record would pass the
    // number check for record 0.
    if (ReferenceRecord(reference) != baseNumber || reference == 0) return false;
    const RecordHeader baseHeader = ReadRecordHeader(base);
    return SequenceStillNames(ReferenceSequence(reference), baseHeader.Sequence, baseHeader.InUse());
}

FileRecordSet RecordsOfFile(const MftRecords& mft, const unsigned char* base, uint64_t baseNumber, PartitionReader* volume) {
    FileRecordSet set;
    set.Records.push_back(base);
    const uint32_t listAt = AttributeListOffset(base, mft.RecordSize);
    if (listAt == 0) return set;
    std::optional<std::vector<unsigned char>> list =
        ReadAttributeValue(base, mft.RecordSize, listAt, volume, kLargestAttributeList);
    if (!list) {
        set.Missing = true;
        return set;
    }
    // Starting with the base number keeps a list entry for the base itself from adding it twice.
    std::unordered_set<uint64_t> seen{baseNumber};
    for (const AttributeListEntry& entry : DecodeAttributeList(list->data(), list->size())) {
        if (!seen.insert(entry.RecordNumber).second) continue;
        const unsigned char* extension = mft.Find(entry.RecordNumber);
        if (!extension || !ExtensionBelongsTo(extension, base, baseNumber)) {
            set.Missing = true;
            continue;
        }
        set.Records.push_back(extension);
    }
    // Extension records that name the base but that the list no longer names.
    for (uint64_t number : mft.Index.ExtensionsOf(baseNumber)) {
        if (!seen.insert(number).second) continue;
        const unsigned char* extension = mft.Find(number);
        // An unfit record here is no loss, since the list did not ask for it: Missing stays as it
        // was.
        if (extension && ExtensionBelongsTo(extension, base, baseNumber)) set.Records.push_back(extension);
    }
    return set;
}

}  // namespace vantrel
