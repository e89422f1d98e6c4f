#include "scan/mft_image.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "format/attribute.h"
#include "format/mft_record.h"

namespace vantrel {

namespace {
// Kept records are stored in blocks of this size at most (of one record,
// when a record is larger).
constexpr uint64_t kKeptBlockBytes = 16u << 20;
// Kept records begin at multiples of this, as the fields in them are aligned.
constexpr uint64_t kKeptAlignment = 8;
// The header fields every reading takes (the record number among them).
constexpr uint64_t kRecordHeaderBytes = 0x30;

// The innermost reading open on this thread, of any image.
thread_local MftImage::RecordsInUse* tInnermostReading = nullptr;

// How many bytes of a record, its fix-ups put back, a compact image keeps:
// up to its end marker (and at least its header and update sequence array)
// when its attributes end there; else all of them.
uint32_t KeptLength(const unsigned char* record, uint32_t recordSize) {
    if (!HasRecordSignature(record)) return recordSize;
    uint64_t marker = ReadU16(record + 0x14);
    const AttributeWalkEnd end = ForEachAttribute(record, recordSize, [&](uint32_t a) {
        marker = a + static_cast<uint64_t>(ReadU32(record + a + 4));
        return true;
    });
    if (end != AttributeWalkEnd::EndMarker) return recordSize;
    const uint64_t updateSequenceEnd = ReadU16(record + 4) + 2ull * ReadU16(record + 6);
    const uint64_t length = std::max({marker + 8, updateSequenceEnd, kRecordHeaderBytes});
    return static_cast<uint32_t>(std::min<uint64_t>(recordSize, (length + kKeptAlignment - 1) / kKeptAlignment *
                                                                   kKeptAlignment));
}
}  // namespace

const unsigned char* MftImage::Locate(uint64_t position, bool fromDisk) const {
    if (!compact_) return position < whole_.size() ? whole_.data() + position : nullptr;
    const std::optional<uint64_t> number = CompactNumber(position);
    if (!number) return nullptr;
    if (const unsigned char* lent = FromLoan(position)) return lent;
    if (const unsigned char* kept = FromKept(*number)) return kept;
    return fromDisk && onDisk_[*number] ? FromDisk(*number) : nullptr;
}

unsigned char* MftImage::SurveyBytes(uint64_t position) {
    if (!compact_) return position < whole_.size() ? whole_.data() + position : nullptr;
    const std::optional<uint64_t> number = CompactNumber(position);
    if (!number) return nullptr;
    if (unsigned char* lent = FromLoan(position)) return lent;
    return FromKept(*number);
}

std::optional<uint64_t> MftImage::CompactNumber(uint64_t position) const {
    if (recordSize_ == 0 || position % recordSize_ != 0 || position >= compactSize_) return std::nullopt;
    const uint64_t number = position / recordSize_;
    if (number >= slots_.size()) return std::nullopt;
    return number;
}

unsigned char* MftImage::FromKept(uint64_t number) const { return slots_[number] != 0 ? kept_[slots_[number] - 1] : nullptr; }

unsigned char* MftImage::FromLoan(uint64_t position) const {
    for (const Loan& loan : loans_)
        if (position >= loan.position && position - loan.position + recordSize_ <= loan.bytes)
            return loan.buffer + (position - loan.position);
    return nullptr;
}

MftImage::RecordsInUse::RecordsInUse(const MftImage& image) : image_(image), outer_(tInnermostReading) {
    tInnermostReading = this;
}

MftImage::RecordsInUse::~RecordsInUse() { tInnermostReading = outer_; }

const unsigned char* MftImage::FromDisk(uint64_t number) const {
    if (!readAgain_ || !readAgain_->source) return nullptr;
    RecordsInUse* reading = nullptr;  // the outermost of this image on this thread
    for (RecordsInUse* r = tInnermostReading; r; r = r->outer_)
        if (&r->image_ == this) reading = r;
    auto& held = reading ? reading->records_ : readAgain_->records;
    std::lock_guard<std::mutex> hold(readAgain_->lock);
    auto found = held.find(number);
    if (found != held.end()) return found->second.get();
    auto record = std::make_unique<unsigned char[]>(recordSize_);
    std::memset(record.get(), 0, recordSize_);
    if (!readAgain_->source(number * recordSize_, record.get())) return nullptr;
    return held.emplace(number, std::move(record)).first->second.get();
}

void MftImage::SetRecordSource(RecordSource source) {
    if (!readAgain_) readAgain_ = std::make_unique<ReadAgain>();
    readAgain_->source = std::move(source);
}

void MftImage::LeaveOnDisk(uint64_t position) {
    if (!compact_ || recordSize_ == 0 || position % recordSize_ != 0) return;
    const uint64_t number = position / recordSize_;
    if (number < slots_.size() && slots_[number] == 0) onDisk_[number] = true;
}

bool MftImage::LeftOnDisk(uint64_t position) const {
    if (!compact_ || recordSize_ == 0 || position % recordSize_ != 0) return false;
    const uint64_t number = position / recordSize_;
    return number < onDisk_.size() && onDisk_[number] && slots_[number] == 0;
}

void MftImage::StartCompact(uint64_t bytes, uint32_t recordSize) {
    clear();
    compact_ = true;
    compactSize_ = bytes;
    recordSize_ = recordSize;
    slots_.assign(static_cast<size_t>(recordSize ? bytes / recordSize : 0), 0);
    onDisk_.assign(slots_.size(), false);
    // A small MFT needs no more than one block of its own size.
    blockBytes_ = std::max<uint64_t>(std::min<uint64_t>(kKeptBlockBytes, bytes), recordSize);
    blockUsed_ = blockBytes_;  // no block yet
}

void MftImage::Lend(uint64_t position, unsigned char* buffer, uint64_t bytes) {
    loans_.push_back(Loan{position, buffer, bytes});
}

void MftImage::EndLoan(uint64_t position) {
    std::erase_if(loans_, [position](const Loan& loan) { return loan.position == position; });
}

void MftImage::Keep(uint64_t position) {
    if (!compact_ || recordSize_ == 0) return;
    const uint64_t number = position / recordSize_;
    if (number >= slots_.size() || slots_[number] != 0) return;
    // Never read from the disk here: keeping takes what the reads brought.
    const unsigned char* bytes = Locate(position, false);
    if (!bytes) return;
    const uint32_t length = KeptLength(bytes, recordSize_);
    if (blockUsed_ + recordSize_ > blockBytes_) {
        blocks_.emplace_back(static_cast<size_t>(blockBytes_));
        blockUsed_ = 0;
    }
    unsigned char* copy = blocks_.back().data() + blockUsed_;
    std::memcpy(copy, bytes, length);
    if (length < recordSize_) {
        const uint32_t sectorEnds = length / kUpdateSequenceStride;
        const uint32_t count = std::min<uint32_t>(ReadU16(copy + 6), sectorEnds + 1);
        copy[6] = static_cast<unsigned char>(count & 0xFF);
        copy[7] = static_cast<unsigned char>(count >> 8);
    }
    blockUsed_ += (length + kKeptAlignment - 1) / kKeptAlignment * kKeptAlignment;
    keptBytes_ += length;
    kept_.push_back(copy);
    slots_[number] = static_cast<uint32_t>(kept_.size());
    onDisk_[number] = false;
}

void MftImage::clear() {
    whole_.clear();
    whole_.shrink_to_fit();
    compact_ = false;
    compactSize_ = 0;
    recordSize_ = 0;
    loans_.clear();
    slots_.clear();
    slots_.shrink_to_fit();
    onDisk_.clear();
    onDisk_.shrink_to_fit();
    readAgain_.reset();
    kept_.clear();
    kept_.shrink_to_fit();
    blocks_.clear();
    blockBytes_ = 0;
    blockUsed_ = 0;
    keptBytes_ = 0;
}

}  // namespace vantrel
