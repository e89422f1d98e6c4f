// PDF: "%PDF-" and the version, then, past the body, "startxref", the offset
// of the cross-reference (a table "xref" or a stream object) and "%%EOF". A
// file updated in increments holds several such ends; the last one whose
// offset points at a cross-reference inside the file ends it. The walk looks
// for ends until the bytes stop looking like the file's (a cluster of zeros,
// or another PDF's header), no object has begun or ended for 64 MiB, or the
// largest size. The title of its document information names it.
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
// Bytes with no object's start or end in them: past the file's end (its
// largest streams, pictures, are smaller).
constexpr uint64_t kLongestWithoutObject = uint64_t{64} << 20;

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A PDF string's bytes as UTF-8: UTF-16BE after its mark, else one byte a
// character (PDFDocEncoding, taken as Latin-1).
std::string TextOfPdfString(const std::string& bytes) {
    std::string out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const uint32_t u = static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
            if (u < 0xD800 || u > 0xDFFF) AppendUtf8(out, u);
        }
    } else {
        for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    }
    return out;
}

// The string after "/Title" at text[at]: a literal (escapes, balanced
// parentheses) or a hexadecimal one.
std::string PdfStringAfter(std::string_view text, size_t at) {
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::string bytes;
    if (i < text.size() && text[i] == '(') {
        int depth = 1;
        for (++i; i < text.size() && bytes.size() < 512; ++i) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                c = text[++i];
                if (c >= '0' && c <= '7') {
                    int value = 0;
                    for (int d = 0; d < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++d) value = value * 8 + (text[i++] - '0');
                    --i;
                    c = static_cast<char>(value);
                } else if (c == 'n' || c == 'r' || c == 't') {
                    c = ' ';
                }
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                return TextOfPdfString(bytes);
            }
            bytes += c;
        }
        return {};
    }
    if (i < text.size() && text[i] == '<') {
        auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
        int high = -1;
        for (++i; i < text.size() && text[i] != '>' && bytes.size() < 512; ++i) {
            const int v = hex(text[i]);
            if (v < 0) continue;
            if (high < 0) high = v;
            else bytes += static_cast<char>(high << 4 | v), high = -1;
        }
        return i < text.size() ? TextOfPdfString(bytes) : std::string{};
    }
    return {};
}

// The title of the document information dictionary whose "/Title" is at
// text[at]: one that also tells who made the file or when, and is no
// bookmark's (those have a "/Parent").
std::string InfoTitleAt(std::string_view text, size_t at) {
    const size_t open = text.rfind("<<", at), close = text.find(">>", at);
    if (open == std::string_view::npos || close == std::string_view::npos || at - open > 1024 || close - at > 1024)
        return {};
    const std::string_view dict = text.substr(open, close - open);
    if (dict.find("/Parent") != std::string_view::npos) return {};
    bool described = false;
    for (const char* key : {"/Producer", "/Creator", "/CreationDate", "/Author", "/ModDate"})
        described = described || dict.find(key) != std::string_view::npos;
    return described ? PdfStringAfter(text, at + 6) : std::string{};
}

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
    uint64_t lastObject = start;
    std::string title;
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
        if (const size_t object = text.rfind("obj"); object != std::string_view::npos) lastObject = textAt + object;
        if (at + n - lastObject > kLongestWithoutObject) break;
        for (size_t t = text.find("/Title"); t != std::string_view::npos && textAt + t < otherAt; t = text.find("/Title", t + 1))
            if (std::string found = InfoTitleAt(text, t); !found.empty()) title = std::move(found);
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
        check.Name = NameFromMetadata(title);
    } else {
        check.Length = std::min<uint64_t>(at, limit) - start;
        check.Reason = startxrefSeen ? "no end points at a cross-reference inside the file"
                                     : "no end of the file (startxref and %%EOF) was found";
    }
    return check;
}

}  // namespace vantrel
