#include "format/index_block.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "platform/text_encoding.h"

namespace vantrel {
namespace {

constexpr size_t kHeaderBytes = 0x18;  // the node header follows at this offset
constexpr size_t kEntryHeaderBytes = 0x10;
constexpr size_t kNameKeyBytes = 0x42;  // a $FILE_NAME's fields before the name
constexpr uint8_t kDosNamespace = 2;
constexpr uint16_t kLastEntry = 0x02;
// The attribute flag of a folder's $FILE_NAME (its own index of names).
constexpr uint32_t kFolderFlag = 0x10000000;
// File times from 1970 to 2200: anything else in a key is not a time a file was given.
constexpr int64_t kEarliestTime = 116444736000000000, kLatestTime = 1892160000000000000;
constexpr uint64_t kLargestSize = uint64_t{1} << 48;

bool PlausibleTime(int64_t t) { return t >= kEarliestTime && t <= kLatestTime; }

bool NameUnit(uint16_t u) {
    if (u < 0x20) return false;
    for (const char c : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
        if (u == static_cast<uint16_t>(c)) return false;
    return true;
}

// A $FILE_NAME key at block[k], not past end: filled in when it holds
// together as one of a file; its whole length in bytes, or 0.
size_t ReadNameKey(const unsigned char* block, size_t k, size_t end, IndexedName& name) {
    if (k + kNameKeyBytes > end) return 0;
    const unsigned char* key = block + k;
    const size_t units = key[0x40];
    const uint8_t space = key[0x41];
    const size_t bytes = kNameKeyBytes + 2 * units;
    if (units == 0 || space > 3 || k + bytes > end) return 0;
    const NtfsTimes times{static_cast<int64_t>(ReadU64(key + 0x08)), static_cast<int64_t>(ReadU64(key + 0x10)),
                          static_cast<int64_t>(ReadU64(key + 0x18)), static_cast<int64_t>(ReadU64(key + 0x20))};
    const uint64_t allocated = ReadU64(key + 0x28), size = ReadU64(key + 0x30);
    const uint64_t parentRecord = ReadU64(key) & 0xFFFFFFFFFFFF;
    if (!PlausibleTime(times.Created) || !PlausibleTime(times.Modified) || !PlausibleTime(times.MftModified) ||
        !PlausibleTime(times.Accessed) || allocated >= kLargestSize || size > allocated || allocated % 8 != 0 ||
        parentRecord < kRootFolderRecord || parentRecord > UINT32_MAX)
        return 0;
    for (size_t i = 0; i < units; ++i)
        if (!NameUnit(ReadU16(key + kNameKeyBytes + 2 * i))) return 0;
    name.Parent = ReadU64(key);
    name.Times = times;
    name.AllocatedSize = allocated;
    name.Size = size;
    name.Name = platform::Utf8FromUtf16Le(key + kNameKeyBytes, units);
    // Folders and DOS's short names say nothing a file's long name does not.
    if ((ReadU32(key + 0x38) & kFolderFlag) != 0 || space == kDosNamespace) name.Name.clear();
    return bytes;
}

// The entries in use of an index node whose header lies at node[0]: one
// after another to the last. Answers where they end.
size_t ReadNodeEntries(const unsigned char* node, size_t nodeBytes, std::vector<IndexedName>& names) {
    if (nodeBytes < 16) return nodeBytes;
    const size_t first = ReadU32(node), used = std::min<size_t>(ReadU32(node + 4), nodeBytes);
    size_t at = first;
    while (at + kEntryHeaderBytes <= used) {
        const uint16_t length = ReadU16(node + at + 8), keyLength = ReadU16(node + at + 10);
        const uint16_t flags = ReadU16(node + at + 12);
        if (flags & kLastEntry) break;
        if (length < kEntryHeaderBytes || length % 8 != 0 || at + length > used) break;
        IndexedName name;
        if (keyLength >= kNameKeyBytes && ReadNameKey(node, at + kEntryHeaderBytes, at + length, name) &&
            !name.Name.empty()) {
            name.Reference = ReadU64(node + at);
            names.push_back(std::move(name));
        }
        at += length;
    }
    return std::max(used, first + kEntryHeaderBytes);
}

}  // namespace

std::vector<IndexedName> ReadIndexRoot(const unsigned char* value, size_t valueBytes) {
    std::vector<IndexedName> names;
    constexpr size_t kRootHeaderBytes = 0x10;  // the indexed type, collation, block size
    if (valueBytes > kRootHeaderBytes) ReadNodeEntries(value + kRootHeaderBytes, valueBytes - kRootHeaderBytes, names);
    return names;
}

std::vector<IndexedName> ReadIndexBlock(const unsigned char* bytes, size_t blockSize) {
    std::vector<IndexedName> names;
    if (blockSize < 512 || blockSize > (1u << 16) || std::memcmp(bytes, "INDX", 4) != 0) return names;
    std::vector<unsigned char> block(bytes, bytes + blockSize);
    ApplyFixups(block.data(), static_cast<uint32_t>(blockSize));
    const unsigned char* b = block.data();
    const size_t allocated = std::min<size_t>(kHeaderBytes + ReadU32(b + kHeaderBytes + 8), blockSize);
    const size_t end = kHeaderBytes + ReadNodeEntries(b + kHeaderBytes, allocated - kHeaderBytes, names);
    // The slack: a key at every 8 bytes, with its entry's header where that
    // still agrees with it. The last entry removed had its key just past the
    // end marker that moved down over its header.
    for (size_t k = end; k < allocated;) {
        k = (k + 7) & ~size_t{7};
        IndexedName name;
        const size_t keyBytes = ReadNameKey(b, k, allocated, name);
        if (keyBytes == 0) {
            k += 8;
            continue;
        }
        const unsigned char* header = b + k - kEntryHeaderBytes;
        const size_t entryBytes = (kEntryHeaderBytes + keyBytes + 7) & ~size_t{7};
        if (ReadU16(header + 10) == keyBytes && (ReadU16(header + 8) == entryBytes || ReadU16(header + 8) == entryBytes + 8))
            name.Reference = ReadU64(header);
        name.InSlack = true;
        if (!name.Name.empty()) names.push_back(std::move(name));
        k += keyBytes;
    }
    return names;
}

}  // namespace vantrel
