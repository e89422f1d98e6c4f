// JPEG: the start of image, then segments (each with its length) to a start
// of scan, whose entropy-coded data runs to the next marker: restart markers
// must come in their order (RST0 to RST7 and round again), a stuffed 0xFF is
// followed by 0; more segments and scans may follow (progressive files), and
// the end of image closes the file. An EXIF segment names the photo.
#include <cstring>

#include "carve/exif_name.h"
#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kFirstRestart = 0xD0,
                  kLastRestart = 0xD7, kApp1 = 0xE1;

bool IsStartOfFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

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
    bool frame = false, scanned = false;
    auto stop = [&](const std::string& why) {
        check.Reason = why;
        check.Length = in.Done();
        return check;
    };
    for (;;) {
        // A segment: 0xFF (fill bytes may repeat it), its marker, its length.
        const uint64_t markerAt = in.Done();
        uint8_t ff = 0, marker = 0xFF;
        if (!in.Byte(ff)) return stop("the file ends at " + AtByte(markerAt));
        if (ff != 0xFF) return stop("no marker at " + AtByte(markerAt));
        while (marker == 0xFF)
            if (!in.Byte(marker)) return stop("the file ends at " + AtByte(markerAt));
        if (marker == kEndOfImage) {
            check.Length = in.Done();
            if (!frame || !scanned) check.Reason = "it ends before any image data";
            else check.Complete = true;
            return check;
        }
        if (marker == 0x00 || marker == kStartOfImage || (marker >= kFirstRestart && marker <= kLastRestart))
            return stop("a marker that cannot stand there at " + AtByte(markerAt));
        uint16_t length = 0;
        if (!in.Be16(length) || length < 2) return stop("the file ends inside the segment at " + AtByte(markerAt));
        // The first APP1 that holds EXIF names the photo.
        unsigned char exif[6];
        if (marker == kApp1 && check.Name.empty() && length > 2 + sizeof exif && in.Peek(exif, sizeof exif) == sizeof exif &&
            std::memcmp(exif, "Exif\0\0", sizeof exif) == 0)
            check.Name = ExifName(source, in.Offset() + sizeof exif, in.Offset() + length - 2u);
        if (!in.Skip(length - 2u)) return stop("the file ends inside the segment at " + AtByte(markerAt));
        if (IsStartOfFrame(marker)) frame = true;
        if (marker != kStartOfScan) continue;
        if (!frame) return stop("a scan before any frame at " + AtByte(markerAt));
        scanned = true;
        // The entropy-coded data, to the marker that ends it.
        uint8_t expectedRestart = kFirstRestart;
        unsigned char block[4096];
        for (;;) {
            const size_t n = in.Peek(block, sizeof block);
            if (n < 2) return stop("the file ends inside its image data at " + AtByte(in.Done()));
            size_t i = 0;
            bool ended = false;
            for (; i + 1 < n; ++i) {
                if (block[i] != 0xFF) continue;
                const uint8_t next = block[i + 1];
                if (next == 0x00) {
                    ++i;
                } else if (next >= kFirstRestart && next <= kLastRestart) {
                    if (next != expectedRestart) {
                        in.Skip(i);
                        return stop("restart marker out of order at " + AtByte(in.Done()));
                    }
                    expectedRestart = expectedRestart == kLastRestart ? kFirstRestart : expectedRestart + 1;
                    ++i;
                } else if (next != 0xFF) {
                    ended = true;
                    break;
                }
            }
            in.Skip(i);
            if (ended) break;
        }
    }
}

}  // namespace vantrel
