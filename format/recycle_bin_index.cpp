/*
 * Reads what the Recycle Bin recorded about deleted files, from two layouts: an index that
 * describes one item, and an INFO2 table of fixed-size records. Both take the path up to its NUL
 * and pass the item through the same check of path and deletion time. A bad index gives nullopt,
 * while a bad table record is skipped and the ones after it are still read.
 */
#include "format/recycle_bin_index.h"

#include "base/little_endian.h"
#include "platform/text_encoding.h"

namespace vantrel {
namespace {

constexpr uint32_t kPathUnits = 260;  // MAX_PATH
constexpr size_t kVersion1Bytes = 24 + 2 * kPathUnits;
constexpr size_t kVersion2PathAt = 28;
constexpr size_t kInfo2HeaderBytes = 20;
constexpr uint32_t kInfo2RecordBytes = 800;

// A UTF-16 path of at most maxUnits units that ends in a NUL within them;
// nullopt when it has none or is empty.
std::optional<std::string> TerminatedPath(const unsigned char* units, size_t maxUnits) {
    for (size_t n = 0; n < maxUnits; ++n)
        if (ReadU16(units + 2 * n) == 0) {
            if (n == 0) return std::nullopt;
            return platform::Utf8FromUtf16Le(units, n);
        }
    return std::nullopt;
}

std::optional<RecycledItem> Checked(RecycledItem item) {
    // The time was read as unsigned, so a value with its top bit set is negative here and is
    // refused along with 0.
    if (!IsRecycledPath(item.OriginalPath) || item.DeletedTime <= 0) return std::nullopt;
    return item;
}

}  // namespace

bool IsRecycledPath(const std::string& path) {
    // Four characters are the least that fit, as in "C:\a"; a bare "C:\" is refused. This also
    // keeps path[3] within the text.
    if (path.size() < 4) return false;
    const char letter = path[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    return isLetter && path[1] == ':' && path[2] == '\\' && path[3] != '\\';
}

std::optional<RecycledItem> ParseRecycleBinIndex(const unsigned char* data, size_t size) {
    if (size < 24) return std::nullopt;
    const uint64_t version = ReadU64(data);
    RecycledItem item;
    item.Size = ReadU64(data + 8);
    item.DeletedTime = static_cast<int64_t>(ReadU64(data + 16));
    std::optional<std::string> path;
    if (version == 1) {
        if (size < kVersion1Bytes) return std::nullopt;
        path = TerminatedPath(data + 24, kPathUnits);
    } else if (version == 2) {
        // With 24 to 27 bytes the length field would reach past the data, and size -
        // kVersion2PathAt below would wrap round to a huge number.
        if (size < kVersion2PathAt) return std::nullopt;
        const uint32_t units = ReadU32(data + 24);
        // The stated length, its NUL the last unit, inside the file.
        if (units < 2 || units > (size - kVersion2PathAt) / 2) return std::nullopt;
        if (ReadU16(data + kVersion2PathAt + 2 * (units - 1)) != 0) return std::nullopt;
        path = TerminatedPath(data + kVersion2PathAt, units);
        // TerminatedPath stops at the first NUL. With 5 units and a NUL at unit 3 it gives 3
        // units, while this conversion takes 4, so the two differ.
        if (path && platform::Utf8FromUtf16Le(data + kVersion2PathAt, units - 1) != *path)
            return std::nullopt;  // a NUL inside the path
    } else {
        return std::nullopt;
    }
    if (!path) return std::nullopt;
    item.OriginalPath = std::move(*path);
    return Checked(std::move(item));
}

std::vector<Info2Record> ParseInfo2(const unsigned char* data, size_t size) {
    std::vector<Info2Record> out;
    if (size < kInfo2HeaderBytes || ReadU32(data + 12) != kInfo2RecordBytes) return out;
    // A partial record at the end is left out: 1700 bytes hold records at 20 and 820, and the next
    // would end at 2420.
    for (size_t at = kInfo2HeaderBytes; at + kInfo2RecordBytes <= size; at += kInfo2RecordBytes) {
        const unsigned char* r = data + at;
        Info2Record record;
        record.Index = ReadU32(r + 0x104);
        const uint32_t drive = ReadU32(r + 0x108);
        if (drive > 25) continue;
        record.DriveLetter = static_cast<char>('a' + drive);
        record.Item.DeletedTime = static_cast<int64_t>(ReadU64(r + 0x10C));
        record.Item.Size = ReadU32(r + 0x114);
        // The path fills the rest of the record: 0x118 is 280, and 280 + 2 * 260 = 800.
        std::optional<std::string> path = TerminatedPath(r + 0x118, kPathUnits);
        if (!path) continue;
        record.Item.OriginalPath = std::move(*path);
        std::optional<RecycledItem> item = Checked(std::move(record.Item));
        if (!item) continue;
        // Setting bit 0x20 makes the letter lower case ('C' 0x43 becomes 'c' 0x63). That works
        // because Checked has already made sure it is an ASCII letter.
        if (static_cast<char>(item->OriginalPath[0] | 0x20) != record.DriveLetter) continue;
        record.Item = std::move(*item);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace vantrel
