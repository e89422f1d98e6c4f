#include "scan/mft_survey.h"

#include <algorithm>

namespace vantrel {

namespace {
// Records 0 to 15: the MFT's own, the cluster bitmap's and the volume's
// other files, kept whatever they hold.
constexpr uint64_t kVolumeRecordsKept = 16;
}  // namespace

MftSurvey::MftSurvey(MftImage& image, uint32_t recordSize, MftRecordIndex& index, bool everyFile, SurveyKeeps keeps)
    : image_(image), recordSize_(recordSize), index_(index), everyFile_(everyFile), keeps_(keeps) {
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
    next_ += recordSize_;
    unsigned char* record = image_.SurveyBytes(position);
    if (!record || !HasRecordSignature(record)) return;
    ApplyFixups(record, recordSize_);
    const bool keeping = keeps_ == SurveyKeeps::ListedRecords;
    // The volume's own records (the cluster bitmap's among them) stay in a
    // compact image, as every record a listed file or folder may need does.
    if (keeping && position < kVolumeRecordsKept * recordSize_) image_.Keep(position);
    const RecordHeader header = ReadRecordHeader(record);
    if (claims_ && header.InUse()) claims_->AddRecord(record, recordSize_);
    if (!header.IsBase()) {
        if (keeping) image_.Keep(position);
        if (ReferenceRecord(header.BaseReference) != 0)
            index_.NoteExtension(ReferenceRecord(header.BaseReference), index_.NumberAt(image_, position, recordSize_));
        return;
    }
    const bool unused = header.IsFreeFile();
    AttributeSpots spots;
    WalkAttributes(record, recordSize_, spots, [] { return true; });
    if (keeping && (unused || spots.IsFolder())) image_.Keep(position);
    else if (keeping && everyFile_) image_.LeaveOnDisk(position);
    if (everyFile_) baseRecords_.push_back(position);
    if (unused) unusedFileRecords_.push_back(position);
    if (spots.IsFolder()) folderRecords_.push_back(position);
}

}  // namespace vantrel
