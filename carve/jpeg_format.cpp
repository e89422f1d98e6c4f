// JPEG: the start of image, then segments (each with its length) to a start
// of scan, whose entropy-coded data runs to the next marker; more segments
// and scans may follow (progressive files), and the end of image closes the
// file. The Huffman tables, the frame and each scan's header are read, and
// each scan's data is decoded through (jpeg_entropy.h): every block the frame
// has, restart markers in their order. Frames coded otherwise (arithmetic,
// lossless, hierarchical) have their data walked to the next marker only,
// restart markers in their order, and the check says so. An EXIF segment
// names the photo.
#include <cstring>

#include "carve/exif_name.h"
#include "carve/format_check.h"
#include "carve/jpeg_entropy.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kFirstRestart = 0xD0,
                  kLastRestart = 0xD7, kApp1 = 0xE1, kHuffmanTables = 0xC4, kRestartInterval = 0xDD;

bool IsStartOfFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
// Sequential and progressive Huffman frames: those whose data is decoded.
bool IsDecodedFrame(uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }

// A segment's body, after its length.
struct Segment {
    std::vector<unsigned char> Body;
    size_t At = 0;
    bool Byte(uint8_t& v) {
        if (At >= Body.size()) return false;
        v = Body[At++];
        return true;
    }
    bool Be16(uint16_t& v) {
        if (At + 2 > Body.size()) return false;
        v = static_cast<uint16_t>(Body[At] << 8 | Body[At + 1]);
        At += 2;
        return true;
    }
};

bool ReadFrame(Segment& s, uint8_t marker, JpegFrame& frame) {
    uint8_t count = 0;
    frame = JpegFrame{};
    frame.Progressive = marker == 0xC2;
    if (!s.Byte(frame.Precision) || !s.Be16(frame.Height) || !s.Be16(frame.Width) || !s.Byte(count)) return false;
    for (uint8_t i = 0; i < count; ++i) {
        JpegComponent c;
        uint8_t sampling = 0, quantTable = 0;
        if (!s.Byte(c.Id) || !s.Byte(sampling) || !s.Byte(quantTable)) return false;
        c.H = sampling >> 4;
        c.V = sampling & 15;
        frame.Components.push_back(c);
    }
    return true;
}

bool ReadTables(Segment& s, JpegEntropyCheck& entropy) {
    while (s.At < s.Body.size()) {
        uint8_t which = 0, counts[16];
        if (!s.Byte(which)) return false;
        size_t total = 0;
        for (uint8_t& c : counts) {
            if (!s.Byte(c)) return false;
            total += c;
        }
        if (s.At + total > s.Body.size() ||
            !entropy.DefineTable(which >> 4, which & 15, counts, s.Body.data() + s.At, total))
            return false;
        s.At += total;
    }
    return true;
}

bool ReadScan(Segment& s, const JpegFrame& frame, JpegScan& scan) {
    uint8_t count = 0, approximation = 0;
    scan = JpegScan{};
    if (!s.Byte(count)) return false;
    for (uint8_t i = 0; i < count; ++i) {
        uint8_t id = 0, tables = 0;
        if (!s.Byte(id) || !s.Byte(tables)) return false;
        JpegScanComponent c;
        c.Index = frame.Components.size();
        for (size_t j = 0; j < frame.Components.size(); ++j)
            if (frame.Components[j].Id == id) c.Index = j;
        c.DcTable = tables >> 4;
        c.AcTable = tables & 15;
        scan.Components.push_back(c);
    }
    if (!s.Byte(scan.Ss) || !s.Byte(scan.Se) || !s.Byte(approximation)) return false;
    scan.Ah = approximation >> 4;
    scan.Al = approximation & 15;
    return true;
}

// Data not decoded: walked to the marker that ends it, restart markers in their order.
bool SkipScanData(SourceReader& in, std::string& why) {
    uint8_t expectedRestart = kFirstRestart;
    unsigned char block[4096];
    for (;;) {
        const size_t n = in.Peek(block, sizeof block);
        if (n < 2) {
            why = "the file ends inside its image data at ";
            return false;
        }
        size_t i = 0;
        for (; i + 1 < n; ++i) {
            if (block[i] != 0xFF) continue;
            const uint8_t next = block[i + 1];
            if (next == 0x00) {
                ++i;
            } else if (next >= kFirstRestart && next <= kLastRestart) {
                if (next != expectedRestart) {
                    in.Skip(i);
                    why = "restart marker out of order at ";
                    return false;
                }
                expectedRestart = expectedRestart == kLastRestart ? kFirstRestart : expectedRestart + 1;
                ++i;
            } else if (next != 0xFF) {
                in.Skip(i);
                return true;
            }
        }
        in.Skip(i);
    }
}

}  // namespace

bool StartsJpeg(const unsigned char* head, size_t n) {
    // SOI, then a segment marker: APPn, DQT, DHT, SOF, COM or DRI.
    return n >= 4 && head[0] == 0xFF && head[1] == kStartOfImage && head[2] == 0xFF &&
           ((head[3] >= 0xE0 && head[3] <= 0xEF) || head[3] == 0xDB || head[3] == 0xC4 || head[3] == 0xC0 ||
            head[3] == 0xC2 || head[3] == 0xFE || head[3] == 0xDD);
}

FormatCheck WalkJpeg(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    in.Skip(2);
    JpegEntropyCheck entropy;
    JpegFrame frame;
    bool framed = false, decoded = false, scanned = false;
    std::string undecodedWhy;  // why a frame's data is not decoded
    uint16_t restartInterval = 0;
    auto stop = [&](const std::string& why) {
        check.Reason = why;
        check.Length = in.Done();
        return check;
    };
    for (;;) {
        // A segment: 0xFF (fill bytes may repeat it), its marker, its length.
        const uint64_t markerAt = in.Done();
        if (!scanned || decoded) check.CheckedTo = markerAt;
        uint8_t ff = 0, marker = 0xFF;
        if (!in.Byte(ff)) return stop("the file ends at " + AtByte(markerAt));
        if (ff != 0xFF) return stop("no marker at " + AtByte(markerAt));
        while (marker == 0xFF)
            if (!in.Byte(marker)) return stop("the file ends at " + AtByte(markerAt));
        if (marker == kEndOfImage) {
            check.Length = in.Done();
            if (!framed || !scanned) check.Reason = "it ends before any image data";
            else check.Complete = true;
            if (check.Complete && !decoded) check.DataUnchecked = true;
            return check;
        }
        if (marker == 0x00 || marker == kStartOfImage || (marker >= kFirstRestart && marker <= kLastRestart))
            return stop("a marker that cannot stand there at " + AtByte(markerAt));
        uint16_t length = 0;
        if (!in.Be16(length) || length < 2) return stop("the file ends inside the segment at " + AtByte(markerAt));
        const bool read = IsStartOfFrame(marker) || marker == kHuffmanTables || marker == kStartOfScan ||
                          marker == kRestartInterval;
        Segment segment;
        if (read) {
            segment.Body.resize(length - 2u);
            if (!in.Take(segment.Body.data(), segment.Body.size()))
                return stop("the file ends inside the segment at " + AtByte(markerAt));
        } else {
            // The first APP1 that holds EXIF names the photo.
            unsigned char exif[6];
            if (marker == kApp1 && check.Name.empty() && length > 2 + sizeof exif &&
                in.Peek(exif, sizeof exif) == sizeof exif && std::memcmp(exif, "Exif\0\0", sizeof exif) == 0)
                check.Name = ExifName(source, in.Offset() + sizeof exif, in.Offset() + length - 2u);
            if (!in.Skip(length - 2u)) return stop("the file ends inside the segment at " + AtByte(markerAt));
            continue;
        }
        if (IsStartOfFrame(marker)) {
            if (!ReadFrame(segment, marker, frame)) return stop("a frame header that cannot be at " + AtByte(markerAt));
            framed = true;
            decoded = IsDecodedFrame(marker) && entropy.SetFrame(frame, undecodedWhy);
            if (!IsDecodedFrame(marker)) undecodedWhy = "data coded in a way it does not decode";
            continue;
        }
        if (marker == kHuffmanTables) {
            if (!ReadTables(segment, entropy)) return stop("a Huffman table that makes no code at " + AtByte(markerAt));
            continue;
        }
        if (marker == kRestartInterval) {
            if (!segment.Be16(restartInterval)) return stop("a restart interval that cannot be at " + AtByte(markerAt));
            continue;
        }
        if (!framed) return stop("a scan before any frame at " + AtByte(markerAt));
        scanned = true;
        if (!decoded) {
            std::string why;
            if (!SkipScanData(in, why)) return stop(why + AtByte(in.Done()));
            continue;
        }
        JpegScan scan;
        if (!ReadScan(segment, frame, scan)) return stop("a scan header that cannot be at " + AtByte(markerAt));
        JpegScanBreak broke;
        if (!entropy.DecodeScan(in, scan, restartInterval, broke)) {
            check.Reason = broke.Reason + " at " + AtByte(broke.At - start);
            check.Length = broke.At - start;
            check.CheckedTo = broke.GoodUntil - start;
            return check;
        }
    }
}

}  // namespace vantrel
