#include "ntfs/mft_image.h"

#include <algorithm>
#include <cstring>

namespace vantrel {

namespace {
// Kept records are stored in blocks of this size at most (of one record,
// when a record is larger).
constexpr uint64_t kKeptBlockBytes = 16u << 20;
}  // namespace

unsigned char* MftImage::RecordBytes(uint64_t position) const {
    if (!compact_) {
        if (position >= whole_.size()) return nullptr;
        return const_cast<unsigned char*>(whole_.data()) + position;
    }
    if (recordSize_ == 0 || position % recordSize_ != 0 || position >= compactSize_) return nullptr;
    for (const Loan& loan : loans_)
        if (position >= loan.position && position - loan.position + recordSize_ <= loan.bytes)
            return loan.buffer + (position - loan.position);
    const uint64_t number = position / recordSize_;
    return number < slots_.size() && slots_[number] != 0 ? KeptRecord(slots_[number] - 1) : nullptr;
}

unsigned char* MftImage::KeptRecord(uint32_t slot) const {
    const platform::ImageBytes& block = blocks_[slot / recordsPerBlock_];
    return const_cast<unsigned char*>(block.data()) + static_cast<uint64_t>(slot % recordsPerBlock_) * recordSize_;
}

void MftImage::StartCompact(uint64_t bytes, uint32_t recordSize) {
    clear();
    compact_ = true;
    compactSize_ = bytes;
    recordSize_ = recordSize;
    slots_.assign(static_cast<size_t>(recordSize ? bytes / recordSize : 0), 0);
    // A small MFT needs no more than one block of its own size.
    const uint64_t fullBlock = kKeptBlockBytes / std::max<uint32_t>(recordSize, 1);
    recordsPerBlock_ = static_cast<uint32_t>(std::clamp<uint64_t>(fullBlock, 1, std::max<size_t>(slots_.size(), 1)));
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
    const unsigned char* bytes = RecordBytes(position);
    if (!bytes) return;
    if (kept_ / recordsPerBlock_ == blocks_.size())
        blocks_.emplace_back(static_cast<size_t>(recordsPerBlock_) * recordSize_);
    unsigned char* copy = KeptRecord(kept_);
    std::memcpy(copy, bytes, recordSize_);
    slots_[number] = ++kept_;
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
    blocks_.clear();
    kept_ = 0;
    recordsPerBlock_ = 0;
}

}  // namespace vantrel
