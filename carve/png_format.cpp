// PNG: the 8-byte signature, then chunks (length, type, data, CRC-32 of type
// and data) to IEND. Every chunk's CRC is checked.
#include <zlib.h>

#include <algorithm>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kLongestChunk = 0x7FFFFFFF;  // the format's own bound
}  // namespace

// Sixteen bytes are asked for because the first chunk's type lies at 12 to 15, behind the
// signature (0 to 7) and that chunk's length (8 to 11).
bool StartsPng(const unsigned char* head, size_t n) {
    return n >= 16 && std::equal(kSignature, kSignature + 8, head) && head[12] == 'I' && head[13] == 'H' &&
           head[14] == 'D' && head[15] == 'R';
}

FormatCheck WalkPng(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    // The result needs no test: with fewer than 8 bytes left, the length and type below, 8 bytes
    // together, cannot be read either, and the loop ends there.
    in.Skip(8);
    unsigned char piece[1 << 16];
    for (;;) {
        const uint64_t chunkAt = in.Done();
        // From the second chunk on, reached only when the one before matched its CRC, so a later
        // failure leaves CheckedTo at the end of the verified chunks.
        check.CheckedTo = chunkAt;
        uint32_t length = 0;
        unsigned char type[4];
        if (!in.Be32(length) || !in.Take(type, 4)) {
            check.Reason = "the file ends inside the chunk at " + AtByte(chunkAt);
            break;
        }
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (length > kLongestChunk || !std::all_of(type, type + 4, [](unsigned char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            })) {
            check.Reason = "no chunk can begin at " + AtByte(chunkAt);
            break;
        }
        uLong crc = crc32(0L, type, 4);
        bool whole = true;
        // A chunk of 100000 bytes goes through as 65536 and 34464. After a short read the sum
        // means nothing, but whole is then false and it is not compared.
        for (uint32_t left = length; left > 0 && whole;) {
            const size_t n = std::min<uint32_t>(left, sizeof piece);
            whole = in.Take(piece, n);
            crc = crc32(crc, piece, static_cast<uInt>(n));
            left -= static_cast<uint32_t>(n);
        }
        uint32_t stored = 0;
        if (!whole || !in.Be32(stored)) {
            check.Reason = "the file ends inside chunk " + name + " at " + AtByte(chunkAt);
            break;
        }
        if (stored != static_cast<uint32_t>(crc)) {
            // The damaged chunk counts in Length but not in CheckedTo.
            check.Length = in.Done();
            check.CheckedTo = chunkAt;
            check.Reason = "the CRC of chunk " + name + " at " + AtByte(chunkAt) + " does not match";
            return check;
        }
        if (name == "IEND") {
            check.Complete = true;
            break;
        }
    }
    check.Length = in.Done();
    return check;
}

}  // namespace vantrel
