#include "format/lznt1.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"

namespace vantrel {
namespace {

constexpr uint16_t kChunkCompressed = 0x8000;
constexpr uint16_t kChunkSizeMask = 0x0FFF;

// One compressed chunk: src[0, srcSize) into dst[0, dstSize), dstSize at most
// 4096. Returns the bytes written, or nullopt for a reference that reaches
// before the chunk's output.
std::optional<size_t> DecompressChunk(const unsigned char* src, size_t srcSize, unsigned char* dst, size_t dstSize) {
    size_t s = 0, d = 0;
    while (s < srcSize && d < dstSize) {
        const unsigned flags = src[s++];
        for (int item = 0; item < 8 && s < srcSize && d < dstSize; ++item) {
            if (!(flags & (1u << item))) {
                dst[d++] = src[s++];
                continue;
            }
            if (s + 2 > srcSize) return std::nullopt;
            const unsigned token = ReadU16(src + s);
            s += 2;
            // The further into the chunk, the more bits the offset takes:
            // 4 bits up to 16 bytes of output, one more at each doubling.
            unsigned lengthBits = 12;
            for (size_t reach = d - 1; d > 0 && reach >= 0x10; reach >>= 1) --lengthBits;
            const size_t offset = (token >> lengthBits) + 1;
            size_t length = (token & ((1u << lengthBits) - 1)) + 3;
            if (offset > d) return std::nullopt;
            length = std::min(length, dstSize - d);
            // Byte by byte: a reference may overlap what it writes.
            for (size_t k = 0; k < length; ++k, ++d) dst[d] = dst[d - offset];
        }
    }
    return d;
}

}  // namespace

std::optional<size_t> Lznt1Decompress(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize) {
    std::memset(out, 0, outSize);
    size_t s = 0, chunkStart = 0, produced = 0;
    while (s + 2 <= inSize && chunkStart < outSize) {
        const uint16_t header = ReadU16(in + s);
        if (header == 0) break;
        const size_t stored = (header & kChunkSizeMask) + 1u;
        s += 2;
        if (stored > inSize - s) return std::nullopt;
        unsigned char* dst = out + chunkStart;
        const size_t room = std::min(kLznt1ChunkBytes, outSize - chunkStart);
        size_t written;
        if (header & kChunkCompressed) {
            std::optional<size_t> got = DecompressChunk(in + s, stored, dst, room);
            if (!got) return std::nullopt;
            written = *got;
        } else {
            written = std::min(stored, room);
            std::memcpy(dst, in + s, written);
        }
        produced = chunkStart + written;
        s += stored;
        chunkStart += kLznt1ChunkBytes;
    }
    return produced;
}

}  // namespace vantrel
