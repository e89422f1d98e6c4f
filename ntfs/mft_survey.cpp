/*
 * Walks the MFT image in steps of one record, resuming at next_ on each call of TakeUpTo.
 * Extension records go into the shared index under their base record and are not examined further.
 * Base records are listed by position, as unused, as folders, or as both.
 */
#include "ntfs/mft_survey.h"

#include <algorithm>

namespace vantrel {

MftSurvey::MftSurvey(MftImage& image, uint32_t recordSize, MftRecordIndex& index)
    : image_(image), recordSize_(recordSize), index_(index) {
    index_.ForgetExtensions();
}

void MftSurvey::TakeUpTo(uint64_t end) {
    // The image ends with one spare record of zeros, never surveyed.
    const uint64_t last = image_.size() >= recordSize_ ? image_.size() - recordSize_ : 0;
    end = std::min(end, last);
    while (recordSize_ != 0 && next_ + recordSize_ <= end) TakeNext();
}

void MftSurvey::TakeNext() {
    const uint64_t position = next_;
    // Advancing before the early returns lets the loop in TakeUpTo get past a record without a
    // signature.
    next_ += recordSize_;
    unsigned char* record = image_.data() + position;
    if (!HasRecordSignature(record)) return;
    ApplyFixups(record, recordSize_);
    if (const uint64_t base = BaseRecordReference(record); base != 0) {
        if (ReferenceRecord(base) != 0)
            index_.NoteExtension(ReferenceRecord(base), index_.NumberAt(image_, position, recordSize_));
        return;
    }
    if (RecordFlags(record) == 0) unusedFileRecords_.push_back(position);
    AttributeSpots spots;
    WalkAttributes(record, recordSize_, spots, [] { return true; });
    if (spots.IsFolder()) folderRecords_.push_back(position);
}

}  // namespace vantrel
