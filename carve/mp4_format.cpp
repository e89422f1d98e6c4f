// MP4, MOV, M4A and 3GP: a tree of boxes (a length, a printable type, its
// body), "ftyp" first. The file goes on while the next top-level box is one
// that such files hold; it is complete when it has its "moov" and "mdat" and
// every chunk offset of every track ("stco", "co64") points into an "mdat".
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

// The most that one box may claim, its header included; it is no limit on the whole file.
constexpr uint64_t kLargestMovie = uint64_t{4} << 30;
// Tested before a table's buffer is allocated: at 8 bytes an offset, one table takes at most 32
// MiB.
constexpr uint32_t kMostChunks = 1 << 22;
// Bounds the recursion of Tables: a box of boxes met at this depth is stepped over, not opened.
constexpr int kDeepestBox = 8;

// Compares exactly four bytes, so type needs no terminator and the blanks in a name such as "qt  "
// count.
bool Is(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

bool TopLevel(const unsigned char* type) {
    for (const char* name : {"ftyp", "moov", "mdat", "free", "skip", "wide", "udta", "uuid", "meta", "pdin", "moof",
                             "mfra", "sidx", "styp", "pnot", "prfl", "junk", "PICT"})
        if (Is(type, name)) return true;
    return false;
}

// The boxes inside which a track's chunk offsets are found.
bool HoldsTables(const unsigned char* type) {
    for (const char* name : {"moov", "trak", "mdia", "minf", "stbl"})
        if (Is(type, name)) return true;
    return false;
}

const char* KindOfBrand(const unsigned char* brand) {
    if (Is(brand, "qt  ")) return "mov";
    if (Is(brand, "M4A ") || Is(brand, "M4B ")) return "m4a";
    if (brand[0] == '3' && brand[1] == 'g') return "3gp";
    return "mp4";
}

// Positions in here count from start_, as a movie's own chunk offsets do, so media_ and chunks_
// compare directly. One object serves one Run, since both lists only grow.
class MovieWalk {
public:
    MovieWalk(const ByteSource& source, uint64_t start, uint64_t limit) : start_(start), in_(source, start, limit) {
        const uint64_t end = std::min(limit, source.Size());
        // A start at or past the end gives 0 instead of a wrapped difference, and Run's loop is
        // then not entered.
        available_ = end > start ? end - start : 0;
    }

    // Steps from one top-level box to the next, noting each "mdat" and gathering the offsets in
    // each "moov". The offsets are judged only after the loop, because an "mdat" may come after
    // the "moov" that points into it.
    FormatCheck Run() {
        FormatCheck check;
        uint64_t at = 0;
        bool moov = false;
        while (at < available_) {
            unsigned char type[4];
            uint64_t size = 0, body = 0;
            if (!Header(at, available_, type, size, body)) break;
            // A second "ftyp" is taken for the start of another file, so this one ends in front of
            // it.
            if (!TopLevel(type) || (at > 0 && Is(type, "ftyp"))) break;
            if (at == 0) {
                unsigned char brand[4];
                if (!Is(type, "ftyp") || !Read(at + body, brand, 4)) break;
                check.Kind = KindOfBrand(brand);
            }
            // Header accepts a box that runs past the end, so that a cut file is told here from
            // bytes that are no box. The sum cannot wrap, as Header holds size to 4 GiB.
            if (at + size > available_) {
                check.Kind = check.Kind.empty() ? "mp4" : check.Kind;
                check.Reason = "the file ends inside its box " + std::string(type, type + 4) + " at " + AtByte(at);
                check.Length = available_;
                return check;
            }
            if (Is(type, "mdat")) media_.emplace_back(at + body, at + size);
            if (Is(type, "moov")) {
                moov = true;
                if (!Tables(at + body, at + size, 1)) {
                    check.Reason = reason_;
                    check.Length = at + size;
                    return check;
                }
            }
            at += size;
        }
        // The end of the last box accepted; whatever stopped the loop is not counted in the file.
        check.Length = at;
        if (at == 0) check.Reason = "its first box is cut";
        else if (!moov || media_.empty()) check.Reason = moov ? "it has no media data" : "it has no movie header";
        else if (const std::string wrong = OffsetOutsideMedia(); !wrong.empty()) check.Reason = wrong;
        else check.Complete = true;
        return check;
    }

private:
    bool Read(uint64_t offset, unsigned char* into, size_t n) {
        // Subtracts instead of adding, so that a huge offset cannot wrap round and pass.
        if (offset > available_ || available_ - offset < n) return false;
        in_.MoveTo(start_ + offset);
        return in_.Take(into, n);
    }
    // A box's header at at, inside [.., end): its type, whole size and header size.
    bool Header(uint64_t at, uint64_t end, unsigned char* type, uint64_t& size, uint64_t& body) {
        unsigned char head[16];
        // Needs at <= end, or the unsigned difference wraps; the loops of Run and Tables see to
        // it.
        if (end - at < 8 || !Read(at, head, 8)) return false;
        size = uint64_t{head[0]} << 24 | uint64_t{head[1]} << 16 | uint64_t{head[2]} << 8 | head[3];
        std::memcpy(type, head + 4, 4);
        body = 8;
        // A size of 1 means that the real one follows the type in 64 bits: 00 00 00 01 00 00 00 00
        // there gives 4294967296, just within kLargestMovie, and the body starts at 16.
        if (size == 1) {
            if (end - at < 16 || !Read(at + 8, head + 8, 8)) return false;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
            body = 16;
        }
        if (!std::all_of(type, type + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; })) return false;
        // A size smaller than the header is refused; without this a size of 0 would keep the
        // callers' loops at the same box for ever.
        return size >= body && size <= kLargestMovie;
    }
    // The chunk offsets inside a box of boxes.
    bool Tables(uint64_t from, uint64_t to, int depth) {
        for (uint64_t at = from; at < to;) {
            unsigned char type[4];
            uint64_t size = 0, body = 0;
            // The children must fill the parent to its last byte: 5 bytes left over hold no header
            // and fail the walk.
            if (!Header(at, to, type, size, body) || at + size > to) {
                reason_ = "the box at " + AtByte(at) + " does not fit in its parent";
                return false;
            }
            if (HoldsTables(type) && depth < kDeepestBox && !Tables(at + body, at + size, depth + 1)) return false;
            if ((Is(type, "stco") || Is(type, "co64")) && !Offsets(at + body, at + size, Is(type, "co64"))) return false;
            at += size;
        }
        return true;
    }
    bool Offsets(uint64_t from, uint64_t to, bool wide) {
        unsigned char head[8];
        if (to - from < 8 || !Read(from, head, 8)) return false;
        // Bytes 0 to 3 are the table's version and flags; the offsets begin at byte 8.
        const uint32_t count = uint32_t{head[4]} << 24 | uint32_t{head[5]} << 16 | uint32_t{head[6]} << 8 | head[7];
        const uint64_t width = wide ? 8 : 4;
        // Three offsets of 4 bytes need 8 + 12 = 20 bytes; spare bytes behind them are let pass.
        // The 64-bit width keeps the product from wrapping.
        if (count > kMostChunks || 8 + count * width > to - from) {
            reason_ = "a track's chunk table is longer than its box";
            return false;
        }
        std::vector<unsigned char> bytes(count * width);
        if (!Read(from + 8, bytes.data(), bytes.size())) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t offset = 0;
            // Most significant byte first: 00 00 10 00 gives 4096.
            for (uint64_t b = 0; b < width; ++b) offset = offset << 8 | bytes[i * width + b];
            chunks_.push_back(offset);
        }
        return true;
    }
    // Tests where each chunk starts, not how long it is. Without any offsets the result is empty,
    // which Run takes for success.
    std::string OffsetOutsideMedia() const {
        for (const uint64_t offset : chunks_) {
            const bool inside = std::any_of(media_.begin(), media_.end(),
                                            [&](const auto& m) { return offset >= m.first && offset < m.second; });
            if (!inside) return "a track's chunk at " + AtByte(offset) + " lies outside its media data";
        }
        return {};
    }

    const uint64_t start_;
    uint64_t available_ = 0;
    SourceReader in_;
    std::vector<std::pair<uint64_t, uint64_t>> media_;
    std::vector<uint64_t> chunks_;
    std::string reason_;
};

}  // namespace

bool StartsMp4(const unsigned char* head, size_t n) {
    if (n < 16 || !Is(head + 4, "ftyp")) return false;
    const uint32_t size = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
    // The header, the major brand and its version make 16 bytes, and each compatible brand adds 4:
    // a size of 24 holds two.
    return size >= 16 && size <= 512 && size % 4 == 0 &&
           std::all_of(head + 8, head + 12, [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

FormatCheck WalkMp4(const ByteSource& source, uint64_t start, uint64_t limit) {
    return MovieWalk(source, start, limit).Run();
}

}  // namespace vantrel
