// GZIP: the header (magic, deflate, flags and the fields they announce), the
// deflate stream inflated to its end, then the CRC-32 and the length of the
// inflated bytes, both checked.
#include "carve/format_check.h"
#include "carve/raw_inflate.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr uint8_t kText = 1, kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;

// Passes over a text up to and including its zero byte. The bound keeps a header that has no such
// byte from being read on to the limit.
bool SkipText(SourceReader& in) {
    uint8_t c = 1;
    for (size_t n = 0; c != 0; ++n)
        if (n > 65536 || !in.Byte(c)) return false;
    return true;
}

}  // namespace

bool StartsGzip(const unsigned char* head, size_t n) {
    // The length is tested first, as head[9] is read. The mask refuses a header with any of the
    // top three flag bits set.
    return n >= 10 && head[0] == 0x1F && head[1] == 0x8B && head[2] == 8 && (head[3] & 0xE0) == 0 && head[9] <= 13;
}

FormatCheck WalkGzip(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    uint8_t header[10];
    const uint8_t flags = in.Take(header, 10) ? header[3] : 0;
    uint16_t extra = 0;
    if ((flags & kExtra) && (!in.Le16(extra) || !in.Skip(extra))) extra = UINT16_MAX;
    // The optional fields lie in the file in the order tested here, so the order of the conditions
    // is the order of reading and must stay.
    if (extra == UINT16_MAX || ((flags & kName) && !SkipText(in)) || ((flags & kComment) && !SkipText(in)) ||
        ((flags & kHeaderCrc) && !in.Skip(2))) {
        check.Reason = "the header is cut";
        check.Length = in.Done();
        return check;
    }
    (void)kText;
    // Nothing inside the deflate stream is confirmed before the CRC at its end, so this stays at
    // the header's end, and JoinAcrossGap tries its splits from here on.
    check.CheckedTo = in.Done();
    const Inflated inflated = InflateRaw(in);
    if (!inflated.Ended) {
        check.Length = in.Done();
        check.Reason = "the compressed data is broken or cut near " + AtByte(in.Done());
        return check;
    }
    uint32_t storedCrc = 0, storedSize = 0;
    if (!in.Le32(storedCrc) || !in.Le32(storedSize)) {
        check.Length = in.Done();
        check.Reason = "the file ends before its CRC";
        return check;
    }
    check.Length = in.Done();
    // The stored length is the true one modulo 2^32, hence the cast: 4,294,967,301 inflated bytes
    // are stored as 5.
    if (storedCrc != inflated.Crc) check.Reason = "the CRC of the inflated bytes does not match";
    else if (storedSize != static_cast<uint32_t>(inflated.Bytes)) check.Reason = "the length of the inflated bytes does not match";
    else check.Complete = true;
    return check;
}

}  // namespace vantrel
