#include "ntfs/mft_image.h"

#include <algorithm>
#include <cstring>

#include "disk/little_endian.h"
#include "ntfs/attribute.h"
#include "ntfs/mft_record.h"

namespace vantrel {

namespace {
// Kept records are stored in blocks of this size at most (of one record,
// when a record is larger).
constexpr uint64_t kKeptBlockBytes = 16u << 20;
// Kept records begin at multiples of this, as the fields in them are aligned.
constexpr uint64_t kKeptAlignment = 8;
// The header fields every reading takes (the record number among them).
constexpr uint64_t kRecordHeaderBytes = 0x30;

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

unsigned char* MftImage::Locate(uint64_t position) const {
    if (!compact_) {
        if (position >= whole_.size()) return nullptr;
        return const_cast<unsigned char*>(whole_.data()) + position;  // written by the survey alone, through SurveyBytes
    }
    if (recordSize_ == 0 || position % recordSize_ != 0 || position >= compactSize_) return nullptr;
    for (const Loan& loan : loans_)
        if (position >= loan.position && position - loan.position + recordSize_ <= loan.bytes)
            return loan.buffer + (position - loan.position);
    const uint64_t number = position / recordSize_;
    return number < slots_.size() && slots_[number] != 0 ? kept_[slots_[number] - 1] : nullptr;
}

void MftImage::StartCompact(uint64_t bytes, uint32_t recordSize) {
    clear();
    compact_ = true;
    compactSize_ = bytes;
    recordSize_ = recordSize;
    slots_.assign(static_cast<size_t>(recordSize ? bytes / recordSize : 0), 0);
    dataOnly_.assign(slots_.size(), false);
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

unsigned char* MftImage::NewCopy(uint64_t number, uint32_t length) {
    if (blockUsed_ + recordSize_ > blockBytes_) {
        blocks_.emplace_back(static_cast<size_t>(blockBytes_));
        blockUsed_ = 0;
    }
    unsigned char* copy = blocks_.back().data() + blockUsed_;
    blockUsed_ += (length + kKeptAlignment - 1) / kKeptAlignment * kKeptAlignment;
    keptBytes_ += length;
    kept_.push_back(copy);
    slots_[number] = static_cast<uint32_t>(kept_.size());
    return copy;
}

// A copy shorter than the record keeps the update sequence entries of the
// sectors it reaches, and no more.
static void CutUpdateSequence(unsigned char* copy, uint32_t length, uint32_t recordSize) {
    if (length >= recordSize) return;
    const uint32_t sectorEnds = length / kUpdateSequenceStride;
    const uint32_t count = std::min<uint32_t>(ReadU16(copy + 6), sectorEnds + 1);
    copy[6] = static_cast<unsigned char>(count & 0xFF);
    copy[7] = static_cast<unsigned char>(count >> 8);
}

void MftImage::Keep(uint64_t position) {
    if (!compact_ || recordSize_ == 0) return;
    const uint64_t number = position / recordSize_;
    if (number >= slots_.size() || (slots_[number] != 0 && !dataOnly_[number])) return;
    // Of a record kept in part, the lent buffer still holds the whole.
    const unsigned char* bytes = nullptr;
    for (const Loan& loan : loans_)
        if (position >= loan.position && position - loan.position + recordSize_ <= loan.bytes)
            bytes = loan.buffer + (position - loan.position);
    if (!bytes && slots_[number] == 0) bytes = RecordBytes(position);
    if (!bytes) return;
    const uint32_t length = KeptLength(bytes, recordSize_);
    unsigned char* copy = NewCopy(number, length);
    std::memcpy(copy, bytes, length);
    CutUpdateSequence(copy, length, recordSize_);
    dataOnly_[number] = false;
}

void MftImage::KeepDataAttributes(uint64_t position) {
    if (!compact_ || recordSize_ == 0) return;
    const uint64_t number = position / recordSize_;
    if (number >= slots_.size() || slots_[number] != 0) return;
    const unsigned char* bytes = RecordBytes(position);
    if (!bytes) return;
    const uint32_t first = ReadU16(bytes + 0x14);
    const uint64_t updateSequenceEnd = ReadU16(bytes + 4) + 2ull * ReadU16(bytes + 6);
    std::vector<std::pair<uint32_t, uint32_t>> parts;  // offset and length of each attribute kept
    uint64_t length = first;
    const AttributeWalkEnd end = HasRecordSignature(bytes) ? ForEachAttribute(bytes, recordSize_, [&](uint32_t a) {
        const uint32_t type = ReadU32(bytes + a);
        if (type == kAttributeListType || type == kDataType) {
            parts.emplace_back(a, ReadU32(bytes + a + 4));
            length += parts.back().second;
        }
        return true;
    })
                                                           : AttributeWalkEnd::Broken;
    if (end != AttributeWalkEnd::EndMarker || first < kRecordHeaderBytes || first < updateSequenceEnd ||
        length + 8 > recordSize_) {
        Keep(position);
        return;
    }
    const uint32_t used = static_cast<uint32_t>((length + 8 + kKeptAlignment - 1) / kKeptAlignment * kKeptAlignment);
    unsigned char* copy = NewCopy(number, used);
    std::memcpy(copy, bytes, first);
    uint32_t at = first;
    for (const auto& [offset, bytesOf] : parts) {
        std::memcpy(copy + at, bytes + offset, bytesOf);
        at += bytesOf;
    }
    std::memset(copy + at, 0, used - at);
    std::memset(copy + at, 0xFF, 4);  // the end marker
    for (int i = 0; i < 4; ++i) copy[0x18 + i] = static_cast<unsigned char>(used >> (8 * i));  // bytes in use
    CutUpdateSequence(copy, used, recordSize_);
    dataOnly_[number] = true;
}

bool MftImage::KeptDataAttributesOnly(uint64_t position) const {
    if (!compact_ || recordSize_ == 0 || position % recordSize_ != 0) return false;
    const uint64_t number = position / recordSize_;
    return number < dataOnly_.size() && slots_[number] != 0 && dataOnly_[number];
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
    dataOnly_.clear();
    dataOnly_.shrink_to_fit();
    kept_.clear();
    kept_.shrink_to_fit();
    blocks_.clear();
    blockBytes_ = 0;
    blockUsed_ = 0;
    keptBytes_ = 0;
}

}  // namespace vantrel
