#include "carve/exif_name.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "carve/format_check.h"

namespace vantrel {
namespace {

constexpr uint16_t kModel = 0x0110, kDateTime = 0x0132, kExifDirectory = 0x8769, kDateTimeOriginal = 0x9003;
constexpr uint16_t kMostEntries = 512;
constexpr uint32_t kLongestText = 64;

class ExifReader {
public:
    ExifReader(const ByteSource& source, uint64_t start, uint64_t limit)
        : source_(source), start_(start), limit_(std::min(limit, source.Size())) {}

    std::string Name() {
        unsigned char header[8];
        if (!Read(0, header, 8)) return {};
        little_ = header[0] == 'I';
        if (!(little_ && std::memcmp(header, "II*\0", 4) == 0) && !(!little_ && std::memcmp(header, "MM\0*", 4) == 0))
            return {};
        uint32_t exif = 0;
        Directory(U32(header + 4), &exif);
        if (exif != 0) Directory(exif, nullptr);
        std::string date = original_.empty() ? date_ : original_;
        // "2024:05:17 14:03:22" to "2024-05-17 14.03.22".
        if (date.size() == 19 && date[4] == ':' && date[7] == ':' && date[13] == ':' && date[16] == ':' &&
            date.substr(0, 4) != "0000") {
            date[4] = date[7] = '-';
            date[13] = date[16] = '.';
        } else {
            date.clear();
        }
        const std::string name = date.empty() ? model_ : model_.empty() ? date : date + " " + model_;
        return NameFromMetadata(name);
    }

private:
    uint32_t U16(const unsigned char* p) const { return little_ ? p[0] | p[1] << 8 : p[0] << 8 | p[1]; }
    uint32_t U32(const unsigned char* p) const {
        return little_ ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
                       : uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    bool Read(uint64_t offset, unsigned char* into, size_t n) const {
        return start_ + offset <= limit_ && limit_ - (start_ + offset) >= n && source_.Read(start_ + offset, into, n) == n;
    }
    // An ASCII entry's text, to its first 0.
    std::string Text(const unsigned char* entry) const {
        const uint32_t count = std::min(U32(entry + 4), kLongestText);
        unsigned char text[kLongestText] = {};
        if (count <= 4) std::memcpy(text, entry + 8, count);
        else if (!Read(U32(entry + 8), text, count)) return {};
        const auto end = std::find(text, text + count, 0);
        std::string out(text, end);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    void Directory(uint32_t at, uint32_t* exif) {
        unsigned char two[2];
        if (!Read(at, two, 2)) return;
        const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(U16(two), kMostEntries));
        std::vector<unsigned char> entries(size_t{count} * 12);
        if (count == 0 || !Read(at + 2, entries.data(), entries.size())) return;
        for (uint16_t i = 0; i < count; ++i) {
            const unsigned char* e = &entries[size_t{i} * 12];
            const uint16_t tag = static_cast<uint16_t>(U16(e)), type = static_cast<uint16_t>(U16(e + 2));
            if (type == 2 && tag == kModel) model_ = Text(e);
            if (type == 2 && tag == kDateTime) date_ = Text(e);
            if (type == 2 && tag == kDateTimeOriginal) original_ = Text(e);
            if (tag == kExifDirectory && exif && (type == 4 || type == 13)) *exif = U32(e + 8);
        }
    }

    const ByteSource& source_;
    const uint64_t start_, limit_;
    bool little_ = true;
    std::string model_, date_, original_;
};

}  // namespace

std::string ExifName(const ByteSource& source, uint64_t start, uint64_t limit) {
    return ExifReader(source, start, limit).Name();
}

}  // namespace vantrel
