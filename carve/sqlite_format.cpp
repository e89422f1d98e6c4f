// SQLite: the 100-byte header (its text, a page size that is a power of two
// from 512 to 65536, the versions and payload fractions the format fixes),
// the database's length in pages where the header vouches for it, and every
// page's first bytes: a b-tree page of a known kind, or a page whose first
// number (the next overflow or freelist page) lies inside the file.
#include <algorithm>
#include <cstring>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

uint32_t Be32(const unsigned char* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

constexpr char kText[] = "SQLite format 3";
constexpr uint64_t kLargestDatabase = uint64_t{4} << 30;

bool BtreePage(uint8_t kind) { return kind == 2 || kind == 5 || kind == 10 || kind == 13; }

}  // namespace

bool StartsSqlite(const unsigned char* head, size_t n) {
    return n >= 24 && std::memcmp(head, kText, sizeof kText) == 0 && head[21] == 64 && head[22] == 32 && head[23] == 32;
}

FormatCheck WalkSqlite(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char header[108];
    if (!in.Take(header, sizeof header)) {
        check.Reason = "the file ends inside its header";
        check.Length = in.Done();
        return check;
    }
    const uint32_t field = uint32_t{header[16]} << 8 | header[17];
    const uint32_t pageSize = field == 1 ? 65536 : field;
    const uint32_t pages = Be32(header + 28);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || header[18] < 1 || header[18] > 2 || header[19] < 1 ||
        header[19] > 2 || pages == 0 || Be32(header + 92) != Be32(header + 24) ||
        uint64_t{pages} * pageSize > kLargestDatabase) {
        check.Reason = "its header does not tell its length";
        check.Length = in.Done();
        return check;
    }
    if (!BtreePage(header[100])) {
        check.Reason = "its first page is no b-tree page";
        check.Length = in.Done();
        return check;
    }
    for (uint32_t page = 2; page <= pages; ++page) {
        unsigned char first[4];
        const uint64_t at = uint64_t{page - 1} * pageSize;
        in.MoveTo(start + at);
        if (!in.Take(first, 4)) {
            check.Reason = "the file ends before its page " + std::to_string(page);
            check.Length = std::min(at, std::min(limit, source.Size()) - std::min(start, std::min(limit, source.Size())));
            return check;
        }
        if (!BtreePage(first[0]) && Be32(first) > pages) {
            check.Reason = "page " + std::to_string(page) + " at " + AtByte(at) + " is none of the file's";
            check.Length = at;
            return check;
        }
    }
    if (!in.Skip(0) || start + uint64_t{pages} * pageSize > std::min(limit, source.Size())) {
        check.Reason = "the file ends before its last page";
        check.Length = in.Done();
        return check;
    }
    check.Length = uint64_t{pages} * pageSize;
    check.Complete = true;
    return check;
}

}  // namespace vantrel
