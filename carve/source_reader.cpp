/*
 * Reads a bounded range of a source through one buffer that remembers the source offset it starts
 * at. Small pieces are copied from it once Fill has made sure the bytes are there, while Skip only
 * moves the offset. The fixed-width numbers are built on Take, so they share its bounds test and
 * leave their value untouched on failure.
 */
#include "carve/source_reader.h"

#include <algorithm>
#include <cstring>

namespace vantrel {
namespace {
constexpr size_t kBufferBytes = 1 << 16;
}

// A start past the limit is accepted here; the tests of offset_ against limit_ then refuse each
// read.
SourceReader::SourceReader(const ByteSource& source, uint64_t start, uint64_t limit)
    : source_(source), start_(start), limit_(std::min(limit, source.Size())), offset_(start) {}

bool SourceReader::Fill(size_t n) {
    // Subtracting, rather than adding n to offset_, keeps a huge n from wrapping round.
    if (offset_ > limit_ || limit_ - offset_ < n) return false;
    // With bytes 0 to 65535 buffered and offset_ at 65534, a request for 4 fails this test and
    // refills from 65534.
    if (offset_ >= bufferAt_ && offset_ + n <= bufferAt_ + bufferHas_) return true;
    buffer_.resize(std::max(kBufferBytes, n));
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), limit_ - offset_));
    bufferAt_ = offset_;
    bufferHas_ = source_.Read(offset_, buffer_.data(), want);
    // On a short read the bytes that did come stay buffered, for Peek to use.
    return bufferHas_ >= n;
}

bool SourceReader::Take(unsigned char* into, size_t n) {
    if (n == 0) return offset_ <= limit_;
    if (n > kBufferBytes) {  // large pieces straight from the source
        if (offset_ > limit_ || limit_ - offset_ < n || source_.Read(offset_, into, n) != n) return false;
        offset_ += n;
        return true;
    }
    if (!Fill(n)) return false;
    std::memcpy(into, buffer_.data() + (offset_ - bufferAt_), n);
    offset_ += n;
    return true;
}

bool SourceReader::Skip(uint64_t n) {
    if (offset_ > limit_ || limit_ - offset_ < n) return false;
    offset_ += n;
    return true;
}

size_t SourceReader::Peek(unsigned char* into, size_t n) {
    if (offset_ >= limit_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, limit_ - offset_));
    n = std::min(n, kBufferBytes);
    // With n already cut to the limit, only a short read can make this fail.
    if (!Fill(n)) {
        // Fewer bytes than asked: what the source has.
        const size_t have = offset_ >= bufferAt_ && offset_ < bufferAt_ + bufferHas_
                                ? static_cast<size_t>(bufferAt_ + bufferHas_ - offset_)
                                : 0;
        n = std::min(n, have);
    }
    if (n > 0) std::memcpy(into, buffer_.data() + (offset_ - bufferAt_), n);
    return n;
}

bool SourceReader::Byte(uint8_t& value) { return Take(&value, 1); }

bool SourceReader::Be16(uint16_t& value) {
    unsigned char b[2];
    if (!Take(b, 2)) return false;
    value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
}

bool SourceReader::Be32(uint32_t& value) {
    unsigned char b[4];
    if (!Take(b, 4)) return false;
    // Widened before the shift, so a top byte of 0x80 or more cannot reach a sign bit.
    value = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    return true;
}

bool SourceReader::Be64(uint64_t& value) {
    uint32_t high, low;
    if (!Be32(high) || !Be32(low)) return false;
    value = uint64_t{high} << 32 | low;
    return true;
}

bool SourceReader::Le16(uint16_t& value) {
    unsigned char b[2];
    if (!Take(b, 2)) return false;
    value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool SourceReader::Le32(uint32_t& value) {
    unsigned char b[4];
    if (!Take(b, 4)) return false;
    value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return true;
}

bool SourceReader::Le64(uint64_t& value) {
    uint32_t low, high;
    if (!Le32(low) || !Le32(high)) return false;
    value = uint64_t{high} << 32 | low;
    return true;
}

}  // namespace vantrel
