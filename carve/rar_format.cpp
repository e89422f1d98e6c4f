// RAR, in both its formats. RAR 5: the signature "Rar!\x1A\x07\x01\x00", then
// headers, each with the CRC-32 of its own bytes, its size, its type and
// flags as variable-length numbers, and the size of the data after it; the
// end-of-archive header closes the archive. RAR 4 (2.9 to 4.x): the marker
// block "Rar!\x1A\x07\x00", then blocks whose 7-byte head holds the low 16
// bits of the CRC-32 of the block's header, its type, flags and size, and
// (flag 0x8000) the size of the data after it; the end-of-archive block
// closes it. Every header's CRC is checked; the data of a file stored as it
// is (no compression, no encryption) has its CRC-32 checked too. Packed data
// is not unpacked: the header after it, at the place its size gives, and
// that header's CRC vouch for its length, not for its bytes. Archives whose headers are
// encrypted cannot be walked, and are said to be so.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr unsigned char kRar5[8] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
constexpr unsigned char kRar4[7] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr uint64_t kLargestHeader = uint64_t{2} << 20;  // the format's own bound
constexpr uint64_t kLargestData = uint64_t{1} << 40;

uint32_t Crc(uint32_t crc, const unsigned char* p, size_t n) {
    return static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

// A stored file's data through its CRC-32.
bool DataCrcMatches(SourceReader& in, uint64_t size, uint32_t expected, bool& whole) {
    unsigned char piece[1 << 16];
    uint32_t crc = Crc(0, nullptr, 0);
    whole = true;
    for (uint64_t left = size; left > 0;) {
        const size_t n = static_cast<size_t>(left < sizeof piece ? left : sizeof piece);
        if (!in.Take(piece, n)) return whole = false;
        crc = Crc(crc, piece, n);
        left -= n;
    }
    return crc == expected;
}

// A variable-length number of RAR 5: 7 bits a byte, low first, the high bit set on all but the last.
bool Vint(const std::vector<unsigned char>& b, size_t& at, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 70 && at < b.size(); shift += 7) {
        const unsigned char byte = b[at++];
        if (shift == 63 && byte > 1) return false;
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

bool Vint(SourceReader& in, uint64_t& value, std::vector<unsigned char>& raw) {
    value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        uint8_t byte = 0;
        if (!in.Byte(byte)) return false;
        raw.push_back(byte);
        if (shift == 63 && byte > 1) return false;
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

FormatCheck WalkRar5(SourceReader& in) {
    FormatCheck check;
    in.Skip(sizeof kRar5);
    enum : uint64_t { kMain = 1, kFile = 2, kService = 3, kEncryption = 4, kEnd = 5 };
    bool packed = false;  // data passed over unchecked: packed, encrypted, split
    for (bool first = true;; first = false) {
        const uint64_t headerAt = in.Done();
        check.CheckedTo = headerAt;
        auto stop = [&](const std::string& why, uint64_t length) {
            check.Reason = why;
            check.Length = length;
            return check;
        };
        uint32_t crc = 0;
        uint64_t size = 0;
        std::vector<unsigned char> header;  // from its size on, which the CRC covers
        if (!in.Le32(crc) || !Vint(in, size, header)) return stop("the file ends inside the header at " + AtByte(headerAt), in.Done());
        if (size == 0 || size > kLargestHeader) return stop("no header can begin at " + AtByte(headerAt), in.Done());
        const size_t sizeBytes = header.size();
        header.resize(sizeBytes + size);
        if (!in.Take(header.data() + sizeBytes, size))
            return stop("the file ends inside the header at " + AtByte(headerAt), in.Done());
        if (Crc(Crc(0, nullptr, 0), header.data(), header.size()) != crc)
            return stop("the CRC of the header at " + AtByte(headerAt) + " does not match", in.Done());
        size_t at = sizeBytes;
        uint64_t type = 0, flags = 0, extraSize = 0, dataSize = 0;
        if (!Vint(header, at, type) || !Vint(header, at, flags) || ((flags & 1) && !Vint(header, at, extraSize)) ||
            ((flags & 2) && !Vint(header, at, dataSize)))
            return stop("a header that cannot be at " + AtByte(headerAt), in.Done());
        if (first && type != kMain) return stop("no archive header after its signature", in.Done());
        if (type == kEncryption) return stop("its headers are encrypted, and cannot be walked", in.Done());
        if (type == kEnd) {
            check.Length = in.Done();
            check.Complete = true;
            check.DataUnchecked = packed;
            return check;
        }
        if (dataSize > kLargestData) return stop("a header at " + AtByte(headerAt) + " gives more data than can be", in.Done());
        // A file stored as it is: its data's CRC-32 is checked.
        uint64_t fileFlags = 0, unpacked = 0, attributes = 0, compression = 0;
        const bool file = type == kFile || type == kService;
        if (file && Vint(header, at, fileFlags) && Vint(header, at, unpacked) && Vint(header, at, attributes)) {
            if (fileFlags & 2) at += 4;  // modification time
            uint32_t dataCrc = 0;
            const bool hasCrc = (fileFlags & 4) && at + 4 <= header.size();
            if (hasCrc) std::memcpy(&dataCrc, header.data() + at, 4), at += 4;
            // Encryption is told in the extra area; stored data then is not its own bytes.
            const bool encrypted = extraSize > 0 && [&] {
                size_t extra = header.size() - static_cast<size_t>(std::min<uint64_t>(extraSize, header.size()));
                uint64_t recordSize = 0, recordType = 0;
                while (extra < header.size() && Vint(header, extra, recordSize)) {
                    const size_t next = extra + static_cast<size_t>(std::min<uint64_t>(recordSize, header.size()));
                    if (Vint(header, extra, recordType) && recordType == 1) return true;
                    extra = next;
                }
                return false;
            }();
            const bool stored = Vint(header, at, compression) && (compression >> 7 & 7) == 0;
            if (hasCrc && stored && !encrypted && !(fileFlags & 1) && !(flags & 0x18) && dataSize == unpacked) {
                bool whole = false;
                if (!DataCrcMatches(in, dataSize, dataCrc, whole))
                    return stop(whole ? "the CRC of the data after the header at " + AtByte(headerAt) + " does not match"
                                      : "the file ends inside the data after the header at " + AtByte(headerAt),
                                in.Done());
                continue;
            }
        }
        packed = packed || dataSize > 0;
        if (!in.Skip(dataSize)) return stop("the file ends inside the data after the header at " + AtByte(headerAt), in.Done());
    }
}

FormatCheck WalkRar4(SourceReader& in) {
    FormatCheck check;
    in.Skip(sizeof kRar4);
    constexpr uint8_t kArchive = 0x73, kFile = 0x74, kNewSub = 0x7A, kEnd = 0x7B;
    bool packed = false;  // data passed over unchecked: packed, encrypted, split
    for (bool first = true;; first = false) {
        const uint64_t blockAt = in.Done();
        check.CheckedTo = blockAt;
        auto stop = [&](const std::string& why) {
            check.Reason = why;
            check.Length = in.Done();
            return check;
        };
        unsigned char head[7];
        if (!in.Take(head, sizeof head)) return stop("the file ends inside the block at " + AtByte(blockAt));
        const uint16_t crc = static_cast<uint16_t>(head[0] | head[1] << 8);
        const uint8_t type = head[2];
        const uint16_t flags = static_cast<uint16_t>(head[3] | head[4] << 8);
        const uint16_t size = static_cast<uint16_t>(head[5] | head[6] << 8);
        if (type < 0x72 || type > kEnd || size < 7) return stop("no block can begin at " + AtByte(blockAt));
        std::vector<unsigned char> header(size);
        std::memcpy(header.data(), head, 7);
        if (!in.Take(header.data() + 7, size - 7u)) return stop("the file ends inside the block at " + AtByte(blockAt));
        if ((Crc(Crc(0, nullptr, 0), header.data() + 2, size - 2u) & 0xFFFF) != crc)
            return stop("the CRC of the block at " + AtByte(blockAt) + " does not match");
        if (first && type != kArchive) return stop("no archive header after its marker");
        if (type == kArchive && (flags & 0x0080)) return stop("its headers are encrypted, and cannot be walked");
        if (type == kEnd) {
            check.Length = in.Done();
            check.Complete = true;
            check.DataUnchecked = packed;
            return check;
        }
        uint64_t dataSize = 0;
        if ((flags & 0x8000) && size >= 11)
            dataSize = uint64_t{header[7]} | uint64_t{header[8]} << 8 | uint64_t{header[9]} << 16 | uint64_t{header[10]} << 24;
        if ((type == kFile || type == kNewSub) && size >= 32) {
            if ((flags & 0x100) && size >= 40)
                dataSize |= (uint64_t{header[32]} | uint64_t{header[33]} << 8 | uint64_t{header[34]} << 16 |
                             uint64_t{header[35]} << 24)
                            << 32;
            const uint32_t fileCrc = static_cast<uint32_t>(header[16] | header[17] << 8 | header[18] << 16) |
                                     static_cast<uint32_t>(header[19]) << 24;
            const uint32_t unpacked = static_cast<uint32_t>(header[11] | header[12] << 8 | header[13] << 16) |
                                      static_cast<uint32_t>(header[14]) << 24;
            const bool stored = header[25] == 0x30, split = flags & 0x03, encrypted = flags & 0x04;
            const bool directory = (flags & 0xE0) == 0xE0;
            if (stored && !split && !encrypted && !directory && !(flags & 0x100) && dataSize == unpacked) {
                bool whole = false;
                if (!DataCrcMatches(in, dataSize, fileCrc, whole))
                    return stop(whole ? "the CRC of the data of the block at " + AtByte(blockAt) + " does not match"
                                      : "the file ends inside the data of the block at " + AtByte(blockAt));
                continue;
            }
        }
        packed = packed || dataSize > 0;
        if (dataSize > kLargestData || !in.Skip(dataSize))
            return stop("the file ends inside the data of the block at " + AtByte(blockAt));
    }
}

}  // namespace

bool StartsRar(const unsigned char* head, size_t n) {
    return (n >= sizeof kRar5 && std::memcmp(head, kRar5, sizeof kRar5) == 0) ||
           (n >= sizeof kRar4 + 3 && std::memcmp(head, kRar4, sizeof kRar4) == 0 && head[9] == 0x73);
}

FormatCheck WalkRar(const ByteSource& source, uint64_t start, uint64_t limit) {
    SourceReader in(source, start, limit);
    unsigned char signature[8] = {};
    in.Peek(signature, sizeof signature);
    return std::memcmp(signature, kRar5, sizeof kRar5) == 0 ? WalkRar5(in) : WalkRar4(in);
}

}  // namespace vantrel
