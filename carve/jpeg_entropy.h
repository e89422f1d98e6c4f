#pragma once
// The entropy-coded data of a JPEG's scans, decoded through its Huffman codes
// (no coefficient is dequantised, no pixel made) to tell whether the image is
// whole: every code one its tables hold, no coefficient past the end of its
// block or band, exactly the blocks the frame has, the restart markers in
// their order after every interval, and the next marker right where the last
// block ends. Data cut short, or run on into another file's bytes, breaks
// within a few hundred bytes of where the image's own bytes end. Sequential
// and progressive Huffman frames of 8 and 12 bits.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "carve/source_reader.h"

namespace vantrel {

struct JpegComponent {
    uint8_t Id = 0;
    uint8_t H = 1, V = 1;  // sampling factors, 1 to 4
};

struct JpegFrame {
    uint16_t Width = 0, Height = 0;
    uint8_t Precision = 8;
    bool Progressive = false;
    std::vector<JpegComponent> Components;
};

struct JpegScanComponent {
    size_t Index = 0;  // in the frame's components
    uint8_t DcTable = 0, AcTable = 0;
};

struct JpegScan {
    std::vector<JpegScanComponent> Components;
    uint8_t Ss = 0, Se = 63, Ah = 0, Al = 0;  // spectral band and successive approximation
};

// Where a scan's decode stopped short of its end.
struct JpegScanBreak {
    std::string Reason;      // what broke, without where
    uint64_t At = 0;         // the source's offset where it was seen
    uint64_t GoodUntil = 0;  // the source's offset up to which every check passed (a restart marker's)
};

class JpegEntropyCheck {
public:
    // The frame the scans that follow belong to; false, with why, when it
    // cannot be decoded (sampling factors, a progressive image too large for
    // the memory its checks are allowed).
    bool SetFrame(const JpegFrame& frame, std::string& why);
    // A table of a DHT segment: class 0 DC, 1 AC; counts of codes of each
    // length 1 to 16, then the symbols. False when the counts make no code.
    bool DefineTable(int tableClass, int id, const uint8_t counts[16], const uint8_t* symbols, size_t n);
    // Decodes one scan's data, which begins at in's offset, and leaves in at
    // the marker that follows it. False, with where and why, when it breaks.
    bool DecodeScan(SourceReader& in, const JpegScan& scan, uint16_t restartInterval, JpegScanBreak& broke);

    struct Table {
        bool Defined = false;
        // Codes of up to kFastBits bits: (length << 8 | symbol), 0 where none.
        std::array<uint16_t, 512> Fast{};
        std::array<int32_t, 18> MaxCode{};  // the largest code of each length, -1 where none
        std::array<int32_t, 17> ValueAt{};  // symbol index of each length's first code, less that code
        std::array<uint8_t, 256> Symbols{};
    };

private:
    bool ScanIsValid(const JpegScan& scan, std::string& why) const;

    JpegFrame frame_;
    bool framed_ = false;
    uint8_t hMax_ = 1, vMax_ = 1;
    uint32_t mcusAcross_ = 0, mcusDown_ = 0;
    std::array<Table, 4> dc_{}, ac_{};
    // Progressive frames: per component, per block (laid out on the MCU grid),
    // a bit for each coefficient an earlier scan made non-zero.
    std::vector<std::vector<uint64_t>> nonZero_;
};

}  // namespace vantrel
