// RIFF (WAV, AVI, WebP): "RIFF", the length of what follows, the form, then
// chunks (a printable name, a length, the data padded to an even length)
// that must end exactly where the RIFF length says.
#include <algorithm>
#include <cstring>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

// Tells whether four bytes could be a chunk name: printable ASCII from space to tilde, so padded
// names such as "fmt " pass.
bool Printable(const unsigned char* p) {
    return std::all_of(p, p + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

const char* KindOfForm(const unsigned char* form) {
    if (std::memcmp(form, "WAVE", 4) == 0) return "wav";
    if (std::memcmp(form, "AVI ", 4) == 0) return "avi";
    if (std::memcmp(form, "WEBP", 4) == 0) return "webp";
    return nullptr;
}

}  // namespace

// Needs 16 bytes: the 12-byte header and the name of the first chunk at offset 12.
bool StartsRiff(const unsigned char* head, size_t n) {
    return n >= 16 && std::memcmp(head, "RIFF", 4) == 0 && KindOfForm(head + 8) && Printable(head + 12);
}

// Steps from chunk to chunk by their lengths without reading the data. When it stops early, Reason
// says why and Length how far the file held.
FormatCheck WalkRiff(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char head[12];
    uint32_t length = 0;
    if (!in.Take(head, 12)) {
        check.Reason = "the file ends inside its header";
        check.Length = in.Done();
        return check;
    }
    length = uint32_t{head[4]} | uint32_t{head[5]} << 8 | uint32_t{head[6]} << 16 | uint32_t{head[7]} << 24;
    if (const char* kind = KindOfForm(head + 8)) check.Kind = kind;
    // The length does not count the eight bytes before the form: a length of 36 ends the file at
    // 44. The sum is 64-bit, so a length near 4 GiB cannot wrap.
    const uint64_t end = uint64_t{length} + 8;
    while (in.Done() < end) {
        const uint64_t chunkAt = in.Done();
        unsigned char name[4];
        uint32_t size = 0;
        if (!in.Take(name, 4) || !in.Le32(size)) {
            check.Reason = "the file ends inside the chunk at " + AtByte(chunkAt);
            check.Length = chunkAt;
            return check;
        }
        if (!Printable(name) || chunkAt + 8 + size > end) {
            check.Reason = "no chunk can begin at " + AtByte(chunkAt);
            check.Length = chunkAt;
            return check;
        }
        // A size of 5 takes 6 bytes. The skip is cut at the end, so a last chunk whose pad byte is
        // not counted in the RIFF length still passes.
        const uint64_t padded = uint64_t{size} + (size & 1);
        if (!in.Skip(std::min<uint64_t>(padded, end - in.Done()))) {
            check.Reason = "the file ends inside the chunk at " + AtByte(chunkAt);
            // A failed Skip moves nothing, so this is chunkAt + 8.
            check.Length = in.Done();
            return check;
        }
    }
    // The last byte must be there to read.
    unsigned char last;
    if (end == 0 || source.Read(start + end - 1, &last, 1) != 1 || start + end > limit) {
        check.Reason = "the file ends before its length";
        check.Length = in.Done();
        return check;
    }
    check.Length = end;
    // A length of 0 gives an end of 8, already behind the 12 bytes taken: the loop never runs and
    // the file is not complete.
    check.Complete = in.Done() == end;
    if (!check.Complete) check.Reason = "its chunks do not end where it does";
    return check;
}

}  // namespace vantrel
