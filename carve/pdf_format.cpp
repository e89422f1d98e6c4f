// PDF: "%PDF-" and the version, then, past the body, "startxref", the offset
// of the cross-reference (a table "xref" or a stream object) and "%%EOF". A
// file updated in increments holds several such ends; the last one whose
// offset points at a cross-reference inside the file ends it. The walk looks
// for ends until the bytes stop looking like the file's (a cluster of zeros,
// or another PDF's header) or the largest size.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr std::string_view kEof = "%%EOF", kStartXref = "startxref";
constexpr size_t kBlock = 1 << 16;
constexpr uint64_t kLargestPdf = uint64_t{4} << 30;

// The bytes at offset begin a cross-reference: "xref", or "N G obj".
bool CrossReferenceAt(const ByteSource& source, uint64_t offset) {
    unsigned char head[32] = {};
    const size_t n = source.Read(offset, head, sizeof head);
    const std::string_view text(reinterpret_cast<const char*>(head), n);
    if (text.substr(0, 4) == "xref") return true;
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    auto spaces = [&] {
        const size_t from = i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
        return i > from;
    };
    return digits() && spaces() && digits() && spaces() && text.substr(i, 3) == "obj";
}

}  // namespace

bool StartsPdf(const unsigned char* head, size_t n) {
    return n >= 8 && std::memcmp(head, "%PDF-", 5) == 0 && head[5] >= '1' && head[5] <= '2' && head[6] == '.';
}

FormatCheck WalkPdf(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    limit = std::min({limit, source.Size(), start + kLargestPdf});
    std::vector<unsigned char> block(kBlock + 64);
    uint64_t at = start, lastEnd = 0;
    size_t kept = 0;  // bytes of the block before, kept in front: a keyword may straddle blocks
    bool startxrefSeen = false;
    while (at < limit) {
        const size_t n = source.Read(at, block.data() + kept, static_cast<size_t>(std::min<uint64_t>(kBlock, limit - at)));
        if (n == 0) break;
        const std::string_view text(reinterpret_cast<const char*>(block.data()), kept + n);
        const uint64_t textAt = at - kept;
        // A block of zeros: free space, not the file.
        if (n >= 4096 &&
            std::all_of(block.data() + kept, block.data() + kept + 4096, [](unsigned char c) { return c == 0; }))
            break;
        // Another file's header: this one ended before it.
        const size_t other = text.find("%PDF-", at == start ? 1 : 0);
        const uint64_t otherAt = other == std::string_view::npos ? UINT64_MAX : textAt + other;
        for (size_t e = text.find(kEof); e != std::string_view::npos && textAt + e < otherAt; e = text.find(kEof, e + 1)) {
            // "startxref", the offset, then this "%%EOF".
            const size_t from = e > 64 ? e - 64 : 0;
            const size_t s = text.rfind(kStartXref, e);
            if (s == std::string_view::npos || s < from) continue;
            startxrefSeen = true;
            uint64_t offset = 0;
            size_t i = s + kStartXref.size();
            while (i < e && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
            const size_t digitsAt = i;
            while (i < e && text[i] >= '0' && text[i] <= '9' && offset < (uint64_t{1} << 40)) offset = offset * 10 + (text[i++] - '0');
            if (i == digitsAt || start + offset >= textAt + e || !CrossReferenceAt(source, start + offset)) continue;
            // The end: past "%%EOF" and its line end.
            uint64_t end = textAt + e + kEof.size();
            unsigned char tail[2] = {};
            const size_t t = source.Read(end, tail, 2);
            if (t >= 1 && tail[0] == '\r') ++end, tail[0] = tail[1];
            if (t >= 1 && tail[0] == '\n') ++end;
            lastEnd = end;
        }
        if (otherAt != UINT64_MAX) {
            at = otherAt;
            break;
        }
        kept = std::min<size_t>(64, kept + n);
        std::memmove(block.data(), block.data() + (text.size() - kept), kept);
        at += n;
    }
    if (lastEnd > 0) {
        check.Length = lastEnd - start;
        check.Complete = true;
    } else {
        check.Length = std::min<uint64_t>(at, limit) - start;
        check.Reason = startxrefSeen ? "no end points at a cross-reference inside the file"
                                     : "no end of the file (startxref and %%EOF) was found";
    }
    return check;
}

}  // namespace vantrel
