// TIFF and the raw photo formats built on it (CR2, NEF, ARW, DNG): the
// header's byte order and first directory, then every directory of the chain
// and those its entries point at (EXIF, GPS, sub-images), each entry's values
// and the image data that strips, tiles and a JPEG preview point at. A TIFF
// has no end marker: it ends at the last byte anything in it points at, and
// it is complete when every directory and every piece they point at lie
// whole before the limit. Its EXIF fields name it.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "carve/exif_name.h"
#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr size_t kMostDirectories = 256;
constexpr uint16_t kMostEntries = 4096;
constexpr uint32_t kMostPieces = 1 << 20;
constexpr uint64_t kLargestTiff = uint64_t{4} << 30;

enum Tag : uint16_t {
    kMake = 271,
    kStripOffsets = 273,
    kStripByteCounts = 279,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kSubDirectories = 330,
    kJpegOffset = 513,
    kJpegLength = 514,
    kExifDirectory = 34665,
    kGpsDirectory = 34853,
    kInteropDirectory = 40965,
    kDngVersion = 50706,
};

uint32_t TypeBytes(uint16_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        default: return 0;
    }
}

struct Entry {
    uint16_t Tag = 0, Type = 0;
    uint32_t Count = 0;
    unsigned char Value[4] = {};
};

class TiffWalk {
public:
    TiffWalk(const ByteSource& source, uint64_t start, uint64_t limit)
        : source_(source), start_(start), available_(Available(source, start, limit)), in_(source, start, limit) {}

    FormatCheck Run() {
        unsigned char header[10] = {};
        if (!in_.Take(header, 8)) return Fail("the file ends inside its header", available_);
        little_ = header[0] == 'I';
        if (Read(8, header + 8, 2) && header[8] == 'C' && header[9] == 'R') kind_ = "cr2";
        std::vector<uint32_t> directories = {U32(header + 4)};
        std::set<uint32_t> seen;
        while (!directories.empty()) {
            const uint32_t at = directories.back();
            directories.pop_back();
            if (!seen.insert(at).second) continue;
            if (seen.size() > kMostDirectories) return Fail("it has more directories than a picture holds", end_);
            if (!Directory(at, directories)) return Fail(reason_, std::max<uint64_t>(std::min(end_, available_), 8));
        }
        if (!pictured_) return Fail("no directory points at image data", end_);
        if (end_ > available_) return Fail("its data runs past the end", available_);
        FormatCheck check;
        check.Length = end_;
        check.Complete = true;
        check.Kind = kind_;
        check.Name = ExifName(source_, start_, start_ + end_);
        return check;
    }

private:
    uint32_t U16(const unsigned char* p) const { return little_ ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
    uint32_t U32(const unsigned char* p) const {
        return little_ ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                       : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    bool Read(uint64_t offset, unsigned char* into, size_t n) {
        if (offset > available_ || available_ - offset < n) return false;
        in_.MoveTo(start_ + offset);
        return in_.Take(into, n);
    }
    FormatCheck Fail(std::string reason, uint64_t length) const {
        FormatCheck check;
        check.Reason = std::move(reason);
        check.Length = std::min(length, available_);
        check.Kind = kind_;
        return check;
    }
    // A piece of the file [offset, offset + bytes): it must lie before the limit.
    bool Reach(uint64_t offset, uint64_t bytes, const char* what) {
        if (offset + bytes > kLargestTiff || offset < 8) {
            reason_ = std::string(what) + " lies outside any file";
            return false;
        }
        end_ = std::max(end_, offset + bytes);
        if (offset + bytes > available_) {
            reason_ = std::string("the file ends before its ") + what;
            return false;
        }
        return true;
    }
    // The values of an entry of shorts or longs.
    bool Values(const Entry& e, std::vector<uint32_t>& values) {
        const uint32_t size = TypeBytes(e.Type);
        if ((size != 2 && size != 4) || e.Count > kMostPieces) {
            reason_ = "the entry of tag " + std::to_string(e.Tag) + " holds no offsets";
            return false;
        }
        std::vector<unsigned char> bytes(uint64_t{e.Count} * size);
        if (bytes.size() <= 4) std::memcpy(bytes.data(), e.Value, bytes.size());
        else if (!Read(U32(e.Value), bytes.data(), bytes.size())) {
            reason_ = "the file ends before the values of tag " + std::to_string(e.Tag);
            return false;
        }
        values.clear();
        for (size_t i = 0; i < bytes.size(); i += size) values.push_back(size == 2 ? U16(&bytes[i]) : U32(&bytes[i]));
        return true;
    }
    bool Pieces(const Entry* offsets, const Entry* counts, const char* what) {
        if (!offsets && !counts) return true;
        std::vector<uint32_t> at, bytes;
        if (!offsets || !counts || !Values(*offsets, at) || !Values(*counts, bytes) || at.size() != bytes.size()) {
            if (reason_.empty()) reason_ = std::string("its ") + what + " do not pair with their lengths";
            return false;
        }
        for (size_t i = 0; i < at.size(); ++i)
            if (!Reach(at[i], bytes[i], what)) return false;
        pictured_ = pictured_ || !at.empty();
        return true;
    }

    bool Directory(uint32_t at, std::vector<uint32_t>& directories) {
        unsigned char two[2];
        if (!Reach(at, 2, "directory") || !Read(at, two, 2)) return false;
        const uint16_t count = static_cast<uint16_t>(U16(two));
        if (count == 0 || count > kMostEntries) {
            reason_ = "the directory at " + AtByte(at) + " is none";
            return false;
        }
        const uint64_t bytes = 2 + uint64_t{count} * 12 + 4;
        if (!Reach(at, bytes, "directory")) return false;
        std::vector<unsigned char> raw(bytes);
        if (!Read(at, raw.data(), raw.size())) {
            reason_ = "the file ends inside the directory at " + AtByte(at);
            return false;
        }
        std::vector<Entry> entries(count);
        const Entry* found[6] = {};  // strips, their lengths, tiles, theirs, a JPEG preview, its length
        const Tag pieces[6] = {kStripOffsets, kStripByteCounts, kTileOffsets, kTileByteCounts, kJpegOffset, kJpegLength};
        for (uint16_t i = 0; i < count; ++i) {
            Entry& e = entries[i];
            const unsigned char* p = &raw[2 + size_t{i} * 12];
            e.Tag = static_cast<uint16_t>(U16(p));
            e.Type = static_cast<uint16_t>(U16(p + 2));
            e.Count = U32(p + 4);
            std::memcpy(e.Value, p + 8, 4);
            const uint64_t valueBytes = uint64_t{TypeBytes(e.Type)} * e.Count;
            if (valueBytes > 4 && !Reach(U32(e.Value), valueBytes, "entry's values")) return false;
            for (int k = 0; k < 6; ++k)
                if (e.Tag == pieces[k]) found[k] = &e;
            if (e.Tag == kDngVersion) kind_ = "dng";
            if (e.Tag == kMake && e.Type == 2) Maker(e);
            if (e.Tag == kSubDirectories || e.Tag == kExifDirectory || e.Tag == kGpsDirectory ||
                e.Tag == kInteropDirectory || e.Type == 13) {
                std::vector<uint32_t> more;
                if (!Values(e, more)) return false;
                directories.insert(directories.end(), more.begin(), more.end());
            }
        }
        if (!Pieces(found[0], found[1], "strips") || !Pieces(found[2], found[3], "tiles")) return false;
        if (found[4] && found[5]) {
            std::vector<uint32_t> offset, length;
            if (!Values(*found[4], offset) || !Values(*found[5], length) || offset.size() != 1 || length.size() != 1 ||
                !Reach(offset[0], length[0], "preview"))
                return false;
            pictured_ = true;
        }
        const uint32_t next = U32(&raw[bytes - 4]);
        if (next != 0) directories.push_back(next);
        return true;
    }

    // The maker tells the raw formats that carry no mark of their own.
    void Maker(const Entry& e) {
        unsigned char name[8] = {};
        const size_t n = std::min<size_t>(e.Count, sizeof name);
        if (n <= 4) std::memcpy(name, e.Value, n);
        else if (!Read(U32(e.Value), name, n)) return;
        if (kind_ != "tif") return;
        if (std::memcmp(name, "NIKON", 5) == 0) kind_ = "nef";
        else if (std::memcmp(name, "SONY", 4) == 0) kind_ = "arw";
    }

    static uint64_t Available(const ByteSource& source, uint64_t start, uint64_t limit) {
        const uint64_t end = std::min(limit, source.Size());
        return end > start ? end - start : 0;
    }

    const ByteSource& source_;
    const uint64_t start_, available_;
    SourceReader in_;
    bool little_ = true, pictured_ = false;
    uint64_t end_ = 8;
    std::string kind_ = "tif", reason_;
};

}  // namespace

bool StartsTiff(const unsigned char* head, size_t n) {
    if (n < 8) return false;
    const bool little = std::memcmp(head, "II*\0", 4) == 0, big = std::memcmp(head, "MM\0*", 4) == 0;
    if (!little && !big) return false;
    const uint32_t first = little ? uint32_t{head[4]} | uint32_t{head[5]} << 8 | uint32_t{head[6]} << 16 | uint32_t{head[7]} << 24
                                  : uint32_t{head[4]} << 24 | uint32_t{head[5]} << 16 | uint32_t{head[6]} << 8 | head[7];
    return first >= 8 && (first & 1) == 0;
}

FormatCheck WalkTiff(const ByteSource& source, uint64_t start, uint64_t limit) {
    return TiffWalk(source, start, limit).Run();
}

}  // namespace vantrel
