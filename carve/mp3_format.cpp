// MP3 (MPEG audio, layers I to III): an ID3v2 tag when there is one, then
// frames whose headers agree (version, layer, sample rate), each as long as
// its bit rate says, then an ID3v1 tag when there is one. The frames carry no
// end: a file is complete when its first frame's Xing or Info header counts
// its frames and every one of them is there, or when an ID3v1 tag closes it.
#include <algorithm>
#include <cstring>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr uint64_t kLargestSong = uint64_t{1} << 30;
// Frames in a row before bytes with no tag at their start are taken for a song.
constexpr uint32_t kFewestUntaggedFrames = 8;

struct Frame {
    unsigned Version = 0, Layer = 0, SampleRate = 0;  // the header's fields
    uint32_t Length = 0;
    uint32_t SideInfo = 0;  // bytes between the header and a Xing or Info header
};

bool ReadFrame(const unsigned char* h, Frame& frame) {
    static const uint16_t kRates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const uint32_t kSampleRates[3] = {44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
    const unsigned version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;  // version 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const unsigned rateIndex = h[2] >> 4, sampleIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) return false;
    const bool mpeg1 = version == 3;
    const unsigned layerIndex = 3 - layer;  // 0 layer I, 1 layer II, 2 layer III
    const uint32_t bitRate = uint32_t{kRates[mpeg1 ? 0 : 1][layerIndex][rateIndex]} * 1000;
    const uint32_t sampleRate = kSampleRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame.Version = version;
    frame.Layer = layer;
    frame.SampleRate = sampleRate;
    if (layerIndex == 0) frame.Length = (12 * bitRate / sampleRate + padding) * 4;
    else frame.Length = (layerIndex == 2 && !mpeg1 ? 72 : 144) * bitRate / sampleRate + padding;
    const bool mono = (h[3] >> 6) == 3;
    frame.SideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return frame.Length >= 24;
}

uint32_t Be32(const unsigned char* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

bool Id3v2(const unsigned char* h) {
    return std::memcmp(h, "ID3", 3) == 0 && h[3] >= 2 && h[3] <= 4 && h[4] != 0xFF &&
           std::all_of(h + 6, h + 10, [](unsigned char c) { return c < 0x80; });
}

}  // namespace

bool StartsMp3(const unsigned char* head, size_t n) {
    Frame frame;
    return n >= 10 && (Id3v2(head) || ReadFrame(head, frame));
}

FormatCheck WalkMp3(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char head[10];
    bool tagged = false;
    if (in.Peek(head, 10) == 10 && Id3v2(head)) {
        const uint64_t size = uint64_t{head[6]} << 21 | uint64_t{head[7]} << 14 | uint64_t{head[8]} << 7 | head[9];
        tagged = true;
        if (!in.Skip(10 + size + ((head[5] & 0x10) ? 10 : 0))) {
            check.Reason = "the file ends inside its ID3 tag";
            check.Length = in.Done();
            return check;
        }
    }
    Frame first, frame;
    uint32_t frames = 0;
    int64_t counted = -1;  // the frames a Xing or Info header counts, after its own
    for (;;) {
        const uint64_t at = in.Done();
        unsigned char bytes[4];
        if (counted >= 0 && frames == counted + 1) break;
        if (at > kLargestSong || in.Peek(bytes, 4) < 4 || !ReadFrame(bytes, frame)) break;
        if (frames > 0 && (frame.Version != first.Version || frame.Layer != first.Layer || frame.SampleRate != first.SampleRate))
            break;
        if (frames == 0) {
            first = frame;
            unsigned char info[64];
            const uint32_t offset = 4 + frame.SideInfo;
            if (in.Peek(info, sizeof info) == sizeof info && offset + 12 <= sizeof info &&
                (std::memcmp(info + offset, "Xing", 4) == 0 || std::memcmp(info + offset, "Info", 4) == 0) &&
                (Be32(info + offset + 4) & 1))
                counted = Be32(info + offset + 8);
        }
        if (!in.Skip(frame.Length)) {
            check.Reason = "the file ends inside its frame at " + AtByte(at);
            check.Length = in.Done();
            return check;
        }
        ++frames;
    }
    unsigned char tag[3];
    const bool closed = in.Peek(tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0 && in.Skip(128);
    check.Length = in.Done();
    if (frames == 0) check.Reason = "no frame follows its tag";
    else if (counted >= 0 && frames != counted + 1)
        check.Reason = "it ends after " + std::to_string(frames - 1) + " of the " + std::to_string(counted) +
                       " frames its header counts";
    else if (counted < 0 && !closed) check.Reason = "nothing in the file tells where it ends";
    else check.Complete = true;
    // Bytes with no tag and only a few frames are no song.
    if (!check.Complete && !tagged && counted < 0 && frames < kFewestUntaggedFrames) check.Length = 0;
    return check;
}

}  // namespace vantrel
