/*
 * Turns record numbers into image positions and back. In record order this is plain arithmetic;
 * otherwise a table gathered from the records' headers is sorted once and searched by halves, so a
 * lookup before the sort may miss. Extension numbers are kept apart, by base record, and dropped
 * whenever either mode begins. Find asks the index, then shares At's bounds test.
 */
#include "scan/mft_records.h"

namespace vantrel {

void MftRecordIndex::UseRecordOrder() {
    inRecordOrder_ = true;
    positions_.clear();
    extensions_.clear();
}

void MftRecordIndex::ReadHeaders(const MftImage& image, uint32_t recordSize) {
    StartHeaders();
    AddHeaders(image, 0, image.size(), recordSize);
    EndHeaders();
}

void MftRecordIndex::StartHeaders() {
    inRecordOrder_ = false;
    positions_.clear();
    extensions_.clear();
}

void MftRecordIndex::AddHeaders(const MftImage& image, uint64_t begin, uint64_t end, uint32_t recordSize) {
    if (recordSize == 0) return;
    // The image's last record is the spare one of zeros.
    end = std::min(end, image.size() >= recordSize ? image.size() - recordSize : 0);
    // Bytes never read are zeros and carry no signature; without this test each such gap would
    // enter the table as record 0.
    for (uint64_t p = begin; p + recordSize <= end; p += recordSize)
        if (const unsigned char* record = image.HeldRecordBytes(p); record && HasRecordSignature(record))
            positions_.push_back({ReadRecordHeader(record).Number, p});
}

void MftRecordIndex::EndHeaders() {
    // Stable: of records of one number, the first in image order stays first.
    std::stable_sort(positions_.begin(), positions_.end(),
                     [](const NumberPosition& a, const NumberPosition& b) { return a.number < b.number; });
    // The first of each run of equal numbers stays: (7, 4096), (3, 5120), (7, 9216) end as (3,
    // 5120), (7, 4096).
    positions_.erase(std::unique(positions_.begin(), positions_.end(),
                                 [](const NumberPosition& a, const NumberPosition& b) { return a.number == b.number; }),
                     positions_.end());
    positions_.shrink_to_fit();
}

std::optional<uint64_t> MftRecordIndex::PositionOf(uint64_t number, size_t imageSize, uint32_t recordSize) const {
    if (recordSize == 0 || imageSize < 2ull * recordSize) return std::nullopt;
    if (inRecordOrder_) {
        // The spare record is out of reach: with 1024-byte records in a 4096-byte image, numbers 0
        // to 2 pass and 3 does not. Dividing the size, not multiplying the number, keeps a huge
        // number from wrapping round to a valid position.
        if (number > (imageSize - 2ull * recordSize) / recordSize) return std::nullopt;
        return number * recordSize;
    }
    auto it = std::lower_bound(positions_.begin(), positions_.end(), number,
                               [](const NumberPosition& a, uint64_t n) { return a.number < n; });
    if (it == positions_.end() || it->number != number) return std::nullopt;
    return it->position;
}

uint64_t MftRecordIndex::NumberAt(const MftImage& image, uint64_t position, uint32_t recordSize) const {
    const unsigned char* record = inRecordOrder_ || recordSize == 0 ? nullptr : image.RecordBytes(position);
    if (!record || position + RecordHeader::kBytes > image.size()) return recordSize ? position / recordSize : 0;
    return ReadRecordHeader(record).Number;
}

const std::vector<uint64_t>& MftRecordIndex::ExtensionsOf(uint64_t base) const {
    static const std::vector<uint64_t> kNone;
    auto it = extensions_.find(base);
    return it == extensions_.end() ? kNone : it->second;
}

const unsigned char* MftRecords::At(uint64_t position) const {
    if (RecordSize == 0 || position % RecordSize != 0 || Image.size() < 2ull * RecordSize ||
        position > Image.size() - 2ull * RecordSize)
        return nullptr;
    return Image.RecordBytes(position);
}

const unsigned char* MftRecords::Find(uint64_t number) const {
    std::optional<uint64_t> position = Index.PositionOf(number, Image.size(), RecordSize);
    const unsigned char* record = position ? Image.RecordBytes(*position) : nullptr;
    // In record order the position is merely computed, so the bytes there may be a gap or another
    // kind of data; the signature decides.
    if (!record || !HasRecordSignature(record)) return nullptr;
    return At(*position);
}

}  // namespace vantrel
