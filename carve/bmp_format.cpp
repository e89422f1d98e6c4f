// BMP: "BM", the file's length, where the pixels begin, and an information
// header of a known size whose width, height, planes and bits per pixel
// agree with the length. The format keeps no checksum: a whole file is one
// whose header agrees with itself and whose bytes can all be read.
#include <algorithm>
#include <cstdint>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

uint32_t Le32(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint32_t kLargestBmp = 1u << 30;

bool KnownHeader(uint32_t size) { return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }
bool KnownDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

}  // namespace

bool StartsBmp(const unsigned char* head, size_t n) {
    if (n < 30 || head[0] != 'B' || head[1] != 'M') return false;
    const uint32_t size = Le32(head + 2), pixels = Le32(head + 10), header = Le32(head + 14);
    return Le32(head + 6) == 0 && KnownHeader(header) && pixels >= 14 + header && pixels < size && size <= kLargestBmp &&
           Le16(head + (header == 12 ? 22 : 26)) == 1;
}

FormatCheck WalkBmp(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char head[54] = {};
    if (!in.Take(head, 30)) {
        check.Reason = "the file ends inside its header";
        check.Length = in.Done();
        return check;
    }
    const uint32_t size = Le32(head + 2), pixels = Le32(head + 10), header = Le32(head + 14);
    uint64_t width, height;
    uint16_t bits;
    uint32_t compression = 0;
    if (header == 12) {
        width = Le16(head + 18), height = Le16(head + 20), bits = Le16(head + 24);
    } else {
        in.Take(head + 30, 24);
        width = Le32(head + 18);
        const int32_t signedHeight = static_cast<int32_t>(Le32(head + 22));
        height = signedHeight < 0 ? -static_cast<int64_t>(signedHeight) : signedHeight;
        bits = Le16(head + 28), compression = Le32(head + 30);
    }
    if (!KnownDepth(bits) || width == 0 || height == 0) {
        check.Reason = "its header tells no picture";
        check.Length = in.Done();
        return check;
    }
    // Uncompressed rows are padded to 4 bytes; a compressed picture may be shorter.
    const uint64_t rows = (width * bits + 31) / 32 * 4 * height;
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if ((plain && uint64_t{pixels} + rows > size) || (!plain && pixels >= size)) {
        check.Reason = "its length is too short for its picture";
        check.Length = in.Done();
        return check;
    }
    if (!in.Skip(size - in.Done()) || start + size > limit) {
        check.Reason = "the file ends before its length";
        check.Length = in.Done();
        return check;
    }
    // Every byte must be readable: read them through.
    unsigned char piece[1 << 16];
    for (uint64_t at = start; at < start + size; at += sizeof piece) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof piece, start + size - at));
        if (source.Read(at, piece, n) != n) {
            check.Reason = "its bytes cannot all be read";
            check.Length = at - start;
            return check;
        }
    }
    check.Length = size;
    check.Complete = true;
    return check;
}

}  // namespace vantrel
