// 7z: the 32-byte signature header (its signature, version and the CRC of
// what follows), which points at the header at the archive's end by offset,
// length and CRC. The archive ends with that header, and is complete when both
// CRCs match and the header begins as a header does. The packed streams
// between them are not unpacked: the header's CRC vouches for the archive's
// last bytes, the signature header's for its first.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr unsigned char kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr uint64_t kLargestArchive = uint64_t{4} << 30;
constexpr uint64_t kLargestHeader = uint64_t{64} << 20;
constexpr uint8_t kHeader = 0x01, kEncodedHeader = 0x17;

uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

uint32_t Crc(const unsigned char* p, size_t n) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

}  // namespace

bool StartsSevenZip(const unsigned char* head, size_t n) {
    return n >= 32 && std::memcmp(head, kSignature, sizeof kSignature) == 0 && head[6] == 0 && head[7] <= 4 &&
           Crc(head + 12, 20) == Le(head + 8, 4);
}

FormatCheck WalkSevenZip(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char signature[32];
    if (!in.Take(signature, sizeof signature)) {
        check.Reason = "the file ends inside its signature header";
        check.Length = in.Done();
        return check;
    }
    const uint64_t offset = Le(signature + 12, 8), size = Le(signature + 20, 8);
    if (Crc(signature + 12, 20) != Le(signature + 8, 4) || size == 0 || size > kLargestHeader ||
        offset > kLargestArchive || 32 + offset + size > kLargestArchive) {
        check.Reason = "its signature header is damaged";
        check.Length = 32;
        return check;
    }
    const uint64_t end = std::min(limit, source.Size()), available = end > start ? end - start : 0;
    std::vector<unsigned char> header;
    if (32 + offset + size <= available) header.resize(size);
    if (header.empty() || !in.Skip(offset) || !in.Take(header.data(), header.size())) {
        check.Reason = "the file ends before its header";
        check.Length = std::min(available, 32 + offset + size);
        return check;
    }
    check.Length = 32 + offset + size;
    if (Crc(header.data(), header.size()) != Le(signature + 28, 4)) check.Reason = "the CRC of its header does not match";
    else if (header[0] != kHeader && header[0] != kEncodedHeader) check.Reason = "its header begins as none does";
    else check.Complete = true;
    return check;
}

}  // namespace vantrel
