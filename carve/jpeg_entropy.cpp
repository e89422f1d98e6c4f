/*
 * Decodes the Huffman-coded data of a JPEG's scans without making a picture, to tell whether the
 * codes, runs and sizes can be what the frame and tables allow and where they stop being so.
 * SetFrame and DefineTable must have set the geometry and tables before DecodeScan uses them, and
 * the scans of a progressive image must come in file order, since refinements depend on which
 * coefficients earlier scans made non-zero. Within a scan, ScanBits turns the reader's bytes into
 * bits, ScanDecoder consumes them block by block, and DecodeScan counts the blocks and checks the
 * markers between and after them.
 */
#include "carve/jpeg_entropy.h"

#include <algorithm>


namespace vantrel {
namespace {

// Codes of up to 9 bits are found with one look into 512 entries; longer ones are compared length
// by length.
constexpr int kFastBits = 9;
// Progressive images keep a bit per coefficient: at most this many blocks (64 MiB).
constexpr uint64_t kMostProgressiveBlocks = uint64_t{8} << 20;
constexpr uint8_t kFirstRestart = 0xD0, kLastRestart = 0xD7;

// The bits of a scan's entropy-coded data, stuffed 0xFF 00 taken as 0xFF,
// to the marker that ends it; past that marker, or the source's end, zero
// bits, whose use is an overrun.
class ScanBits {
public:
    explicit ScanBits(SourceReader& in) : in_(in) {}

    // The next 16 bits, the longest a code may be, without consuming them. Near the data's end the
    // low ones may be padding, which Overrun tells only once they are dropped.
    uint32_t Peek16() {
        Fill(16);
        return static_cast<uint32_t>(bits_ >> 48);
    }
    void Drop(int n) {
        bits_ <<= n;
        count_ -= n;
    }
    uint32_t Take(int n) {
        // Without this return the shift below would be by 64, which is undefined for a 64-bit
        // value.
        if (n == 0) return 0;
        Fill(n);
        const auto value = static_cast<uint32_t>(bits_ >> (64 - n));
        Drop(n);
        return value;
    }
    // Bits were taken past the data's end.
    bool Overrun() const { return count_ < padded_; }
    // The data ran to the end of what can be read, not to a marker.
    bool SourceEnded() const { return sourceEnded_; }
    // A whole sector of the file (512 bytes from its start on) was all zeros.
    bool ZeroSector() const { return zeroSector_; }
    // About where the next bit lies in the source.
    uint64_t Offset() const {
        // Whole data bytes held but not yet used are taken off the read position. A stuffed pair
        // counts as one byte here, so the result can be slightly late.
        const uint64_t loaded = static_cast<uint64_t>(std::max(0, count_ - padded_)) / 8;
        const uint64_t next = in_.Offset() + pos_;
        return next > loaded ? next - loaded : 0;
    }

    // The bits left of the last byte are dropped: true when a marker comes
    // next (fill bytes before it passed over), its code in marker. False when
    // a whole byte of data comes first, or the source ends.
    bool AtMarker(uint8_t& marker) {
        // Fewer than 8 real bits are the unused rest of the last byte; 8 or more mean a byte of
        // data was left over.
        if (count_ - padded_ >= 8) return false;
        // Fill may already have stopped at the marker, with pos_ on its 0xFF. If it has not come
        // that far, the marker is looked for here.
        if (!stopped_) {
            for (;;) {
                // Both bytes of a marker must be in the buffer; a refill moves an 0xFF at its very
                // end to the front, next to the byte that follows.
                if (pos_ + 1 >= has_) Refill();
                if (pos_ + 1 >= has_ || buf_[pos_] != 0xFF || buf_[pos_ + 1] == 0x00) return false;
                if (buf_[pos_ + 1] != 0xFF) break;
                ++pos_;
            }
            stopped_ = true;
        }
        if (sourceEnded_) return false;
        marker = buf_[pos_ + 1];
        return true;
    }
    // Past the marker AtMarker found: the data goes on after it, no bit held.
    void TakeMarker() {
        // Call only after AtMarker returned true, which makes sure both bytes are in the buffer.
        // Clearing stopped_ lets Fill load data again, and clearing padded_ keeps the old
        // interval's padding from counting as an overrun in the next.
        pos_ += 2;
        bits_ = 0;
        count_ = padded_ = 0;
        stopped_ = false;
    }
    // The reader left at the marker's 0xFF.
    void Leave() {
        // The reader was only peeked at since the last refill, so it lags by pos_ bytes; the skip
        // brings it to the marker for whoever reads on.
        in_.Skip(pos_);
        pos_ = has_ = 0;
    }

private:
    void Refill() {
        // The reader moves past the used bytes before peeking, so that its position is that of
        // buf_[0]; Offset, Leave and CountZero count on this.
        in_.Skip(pos_);
        has_ = in_.Peek(buf_, sizeof buf_);
        pos_ = 0;
    }
    // Whole bytes are loaded while they fit: a fill for every few codes, not for each.
    void Fill(int n) {
        if (count_ >= n) return;
        // Up to 56 bits held, another byte fits and the shift below is not negative. Starting with
        // 5 bits, seven bytes are loaded, to 61.
        while (count_ <= 56) {
            uint8_t byte = 0;
            if (!stopped_) {
                if (pos_ >= has_) Refill();
                if (pos_ >= has_) {
                    stopped_ = sourceEnded_ = true;
                } else if (buf_[pos_] != 0xFF) {
                    byte = buf_[pos_++];
                    CountZero(byte);
                } else {
                    if (pos_ + 1 >= has_) Refill();
                    if (pos_ + 1 >= has_) {
                        // An 0xFF as the last byte that can be read has no second byte to tell
                        // data from a marker, so it counts as the end.
                        stopped_ = sourceEnded_ = true;
                    } else if (buf_[pos_ + 1] == 0x00) {
                        byte = 0xFF;
                        pos_ += 2;
                    } else if (buf_[pos_ + 1] == 0xFF) {
                        ++pos_;  // a fill byte before a marker
                        continue;
                    } else {
                        stopped_ = true;  // a marker ends the data
                    }
                }
            }
            // Padding is counted in both padded_ and count_, so that the real bits held are their
            // difference.
            if (stopped_) padded_ += 8;
            bits_ |= uint64_t{byte} << (56 - count_);
            count_ += 8;
        }
    }

    void CountZero(uint8_t byte) {
        // The run must cover a sector on the file's own grid: with zeros from byte 100 on, 512
        // have been seen at byte 612, but the flag is set only at 1,024, when bytes 512 to 1,023
        // were all zeros.
        zeros_ = byte == 0 ? zeros_ + 1 : 0;
        // The byte just taken ends a sector: at pos_ - 1 of the buffer.
        if (zeros_ >= kSector && (in_.Done() + pos_) % kSector == 0) zeroSector_ = true;
    }
    static constexpr uint64_t kSector = 512;

    SourceReader& in_;
    unsigned char buf_[4096];
    size_t has_ = 0, pos_ = 0;
    uint64_t bits_ = 0;  // count_ bits from the top
    // padded_ does not shrink when bits are dropped. With 3 real bits left and 56 of padding,
    // count_ is 59; taking 3 leaves 56, no overrun, and a fourth leaves 55, below padded_.
    int count_ = 0, padded_ = 0;
    bool stopped_ = false, sourceEnded_ = false;
    uint64_t zeros_ = 0;  // raw zero bytes in a row
    bool zeroSector_ = false;
};

bool Decode(ScanBits& bits, const JpegEntropyCheck::Table& t, int& symbol) {
    const uint32_t look = bits.Peek16();
    // An entry holds the code's length in its high byte and the symbol in its low one. Lengths
    // start at 1, so 0 means that no code of 9 bits or fewer fits.
    if (const uint16_t fast = t.Fast[look >> (16 - kFastBits)]) {
        bits.Drop(fast >> 8);
        symbol = fast & 0xFF;
        return true;
    }
    for (int length = kFastBits + 1; length <= 16; ++length) {
        const auto code = static_cast<int32_t>(look >> (16 - length));
        // Codes of one length are consecutive, so the first length whose largest code is not
        // exceeded is the right one. A length without codes has -1 here and is passed over.
        if (code <= t.MaxCode[length]) {
            bits.Drop(length);
            symbol = t.Symbols[static_cast<size_t>(t.ValueAt[length] + code)];
            return true;
        }
    }
    return false;
}

// The blocks of one scan, each decoded by a step; the restart intervals between.
class ScanDecoder {
public:
    ScanDecoder(ScanBits& bits, const JpegScan& scan, int maxDc, int maxAc)
        : bits_(bits), scan_(scan), maxDc_(maxDc), maxAc_(maxAc) {}

    // Set before a step returns false; DecodeScan takes it as the reason of the break.
    const char* Failure = nullptr;

    // The symbol is the number of bits the difference takes. Its value is read past and not kept:
    // only its size can be wrong.
    bool DcFirst(const JpegEntropyCheck::Table& dc) {
        int t = 0;
        if (!Decode(bits_, dc, t)) return Fail("a code its DC table does not hold");
        if (t > maxDc_) return Fail("a DC difference too large");
        bits_.Take(t);
        return true;
    }

    bool Sequential(const JpegEntropyCheck::Table& dc, const JpegEntropyCheck::Table& ac) {
        if (!DcFirst(dc)) return false;
        for (int k = 1; k < 64;) {
            int rs = 0;
            if (!Decode(bits_, ac, rs)) return Fail("a code its AC table does not hold");
            // The high half is a run of zero coefficients, the low half the size of the one after
            // it. At k = 5, symbol 0x23 skips to 7, takes 3 bits and goes on at 8.
            const int r = rs >> 4, s = rs & 15;
            if (s == 0) {
                if (r != 15) break;
                k += 16;
                // 64 exactly is allowed, as the run then fills the block: from k = 48 sixteen
                // zeros fit, from 49 they do not.
                if (k > 64) return Fail("a run of zeros past the end of its block");
                continue;
            }
            k += r;
            if (k > 63) return Fail("a coefficient past the end of its block");
            if (s > maxAc_) return Fail("an AC coefficient too large");
            bits_.Take(s);
            ++k;
        }
        return true;
    }

    bool AcFirst(const JpegEntropyCheck::Table& ac, uint64_t* nonZero) {
        // An earlier block announced that this one has nothing more in the band, so it takes no
        // bits at all.
        if (eobRun_ > 0) {
            --eobRun_;
            return true;
        }
        for (int k = scan_.Ss; k <= scan_.Se;) {
            int rs = 0;
            if (!Decode(bits_, ac, rs)) return Fail("a code its AC table does not hold");
            const int r = rs >> 4, s = rs & 15;
            if (s == 0) {
                if (r < 15) {
                    // The run counts this block too, hence the 1 taken off: r = 3 with extra bits
                    // 5 means 13 blocks, this one and 12 more.
                    eobRun_ = (uint32_t{1} << r) + bits_.Take(r) - 1;
                    break;
                }
                k += 16;
                if (k > scan_.Se + 1) return Fail("a run of zeros past the end of its band");
                continue;
            }
            k += r;
            if (k > scan_.Se) return Fail("a coefficient past the end of its band");
            if (s > maxAc_) return Fail("an AC coefficient too large");
            bits_.Take(s);
            *nonZero |= uint64_t{1} << k;
            ++k;
        }
        return true;
    }

    // Refines a band by one bit. How many bits a block takes depends on which coefficients are
    // already non-zero, so a wrong map from an earlier scan would shift every later code.
    bool AcRefine(const JpegEntropyCheck::Table& ac, uint64_t* nonZero) {
        int k = scan_.Ss;
        if (eobRun_ == 0) {
            for (; k <= scan_.Se; ++k) {
                int rs = 0;
                if (!Decode(bits_, ac, rs)) return Fail("a code its AC table does not hold");
                int r = rs >> 4;
                const int s = rs & 15;
                if (s != 0) {
                    if (s != 1) return Fail("a refinement of more than one bit");
                    // The new coefficient's sign comes before the correction bits of those passed
                    // over, so it must be taken before the loop below.
                    bits_.Take(1);
                } else if (r != 15) {
                    // Unlike in AcFirst nothing is taken off: this block's remaining coefficients
                    // still need their correction bits, and the part after the loop counts the
                    // block off.
                    eobRun_ = (uint32_t{1} << r) + bits_.Take(r);
                    break;
                }
                // Zeros to skip (r of them), each non-zero coefficient passed
                // over taking a bit of correction.
                for (; k <= scan_.Se; ++k) {
                    // With r = 2 two zero coefficients are skipped and the loop stops at the
                    // third, where the new one goes. For a run of 16 zeros (r = 15, s = 0) it
                    // stops at the sixteenth, which the outer loop steps over.
                    if (*nonZero >> k & 1) bits_.Take(1);
                    else if (--r < 0) break;
                }
                if (s != 0) {
                    if (k > scan_.Se) return Fail("a coefficient past the end of its band");
                    *nonZero |= uint64_t{1} << k;
                }
            }
        }
        if (eobRun_ > 0) {
            for (; k <= scan_.Se; ++k)
                if (*nonZero >> k & 1) bits_.Take(1);
            --eobRun_;
        }
        return true;
    }

    // A run of ended bands does not reach across a restart marker. No DC prediction needs
    // resetting, as no values are kept.
    void Restarted() { eobRun_ = 0; }

private:
    bool Fail(const char* why) {
        Failure = why;
        return false;
    }

    ScanBits& bits_;
    const JpegScan& scan_;
    const int maxDc_, maxAc_;
    uint32_t eobRun_ = 0;
};

}  // namespace

bool JpegEntropyCheck::SetFrame(const JpegFrame& frame, std::string& why) {
    // Cleared first, so that after a refused frame DecodeScan refuses its scans rather than use
    // the geometry of the one before.
    framed_ = false;
    nonZero_.clear();
    // The comma expression sets why and returns false.
    if (frame.Precision != 8 && frame.Precision != 12) return why = "a precision of its own", false;
    if (frame.Width == 0 || frame.Height == 0) return why = "its height told after the image data", false;
    if (frame.Components.empty() || frame.Components.size() > 4) return why = "a number of components of its own", false;
    hMax_ = vMax_ = 1;
    for (const JpegComponent& c : frame.Components) {
        if (c.H < 1 || c.H > 4 || c.V < 1 || c.V > 4) return why = "sampling factors of their own", false;
        hMax_ = std::max(hMax_, c.H);
        vMax_ = std::max(vMax_, c.V);
    }
    // Rounded up to whole units: 1,000 pixels across with hMax_ 2 give (1,000 + 15) / 16 = 63
    // units of 16 pixels.
    mcusAcross_ = (frame.Width + 8u * hMax_ - 1) / (8u * hMax_);
    mcusDown_ = (frame.Height + 8u * vMax_ - 1) / (8u * vMax_);
    if (frame.Progressive) {
        uint64_t blocks = 0;
        for (const JpegComponent& c : frame.Components) blocks += uint64_t{mcusAcross_} * c.H * mcusDown_ * c.V;
        if (blocks > kMostProgressiveBlocks) return why = "too large an image for its data to be checked", false;
        // Only one empty map per component; each gets its memory at the component's first AC scan.
        nonZero_.resize(frame.Components.size());
    }
    frame_ = frame;
    framed_ = true;
    return true;
}

bool JpegEntropyCheck::DefineTable(int tableClass, int id, const uint8_t counts[16], const uint8_t* symbols, size_t n) {
    if (tableClass < 0 || tableClass > 1 || id < 0 || id > 3 || n > 256) return false;
    // Built aside and stored at the end, so a table that is refused leaves the one already in its
    // slot untouched.
    Table t;
    size_t k = 0;
    int32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        // What to add to a code of this length to get its symbol's index. With one code of 2 bits
        // and five of 3, the 3-bit codes are 2 to 6 and their symbols start at index 1, so ValueAt
        // is -1 and MaxCode 6.
        t.ValueAt[static_cast<size_t>(length)] = static_cast<int32_t>(k) - code;
        for (int i = 0; i < counts[length - 1]; ++i, ++k, ++code) {
            // Stops before reading past the symbols given, and refuses more codes than the length
            // has room for, which would also write outside Fast.
            if (k >= n || code >= (int32_t{1} << length)) return false;
            t.Symbols[k] = symbols[k];
            if (length <= kFastBits) {
                // Each 9-bit value that begins with the code gets its entry: a 2-bit code fills
                // 128 of them.
                const int spread = 1 << (kFastBits - length);
                for (int j = 0; j < spread; ++j)
                    t.Fast[static_cast<size_t>((code << (kFastBits - length)) + j)] =
                        static_cast<uint16_t>(length << 8 | symbols[k]);
            }
        }
        t.MaxCode[static_cast<size_t>(length)] = counts[length - 1] ? code - 1 : -1;
        code <<= 1;
    }
    // Symbols left over mean that the counts and the list disagree.
    if (k != n) return false;
    t.MaxCode[17] = INT32_MAX;
    t.Defined = true;
    (tableClass == 0 ? dc_ : ac_)[static_cast<size_t>(id)] = t;
    return true;
}

// Run before each scan, since DecodeScan then indexes components, tables and maps by the scan's
// own numbers without checking them again.
bool JpegEntropyCheck::ScanIsValid(const JpegScan& scan, std::string& why) const {
    if (scan.Components.empty() || scan.Components.size() > 4) return why = "a scan of no or too many components", false;
    int blocksPerMcu = 0;
    for (size_t i = 0; i < scan.Components.size(); ++i) {
        const JpegScanComponent& c = scan.Components[i];
        if (c.Index >= frame_.Components.size()) return why = "a scan of a component the frame does not have", false;
        for (size_t j = 0; j < i; ++j)
            if (scan.Components[j].Index == c.Index) return why = "a scan that names a component twice", false;
        blocksPerMcu += frame_.Components[c.Index].H * frame_.Components[c.Index].V;
        // Sequential scans use both tables, progressive ones only that of their band. A DC
        // refinement (Ah not 0) reads plain bits and needs no table.
        const bool needsDc = !frame_.Progressive || scan.Ss == 0;
        const bool needsAc = !frame_.Progressive || scan.Ss > 0;
        if (c.DcTable > 3 || c.AcTable > 3 || (needsDc && scan.Ah == 0 && !dc_[c.DcTable].Defined) ||
            (needsAc && !ac_[c.AcTable].Defined))
            return why = "a scan whose Huffman table is not defined", false;
    }
    if (scan.Components.size() > 1 && blocksPerMcu > 10) return why = "more blocks in a unit than may be", false;
    if (!frame_.Progressive) {
        if (scan.Ss != 0 || scan.Se != 63 || scan.Ah != 0 || scan.Al != 0) return why = "a sequential scan of a band", false;
        return true;
    }
    // A progressive scan holds either DC alone or a band of AC of a single component. A refinement
    // adds exactly one bit, so Ah 2 must go with Al 1.
    const bool dc = scan.Ss == 0;
    if ((dc && scan.Se != 0) || (!dc && (scan.Se < scan.Ss || scan.Se > 63 || scan.Components.size() != 1)) ||
        scan.Al > 13 || (scan.Ah != 0 && scan.Ah != scan.Al + 1))
        return why = "a progressive scan of a band that cannot be", false;
    return true;
}

bool JpegEntropyCheck::DecodeScan(SourceReader& in, const JpegScan& scan, uint16_t restartInterval,
                                  JpegScanBreak& broke) {
    // GoodUntil starts at the scan's first byte and moves only past restart markers found in
    // order; At tells about where decoding failed, which can lie well after the real break.
    broke = JpegScanBreak{};
    broke.At = broke.GoodUntil = in.Offset();
    if (!framed_) return broke.Reason = "a scan before any frame it can decode", false;
    if (!ScanIsValid(scan, broke.Reason)) return false;
    ScanBits bits(in);
    // The largest bit counts JPEG allows for a DC difference and an AC coefficient, by sample
    // precision.
    const int maxDc = frame_.Precision == 12 ? 15 : 11, maxAc = frame_.Precision == 12 ? 14 : 10;
    ScanDecoder decode(bits, scan, maxDc, maxAc);
    const bool interleaved = scan.Components.size() > 1;
    const JpegComponent& single = frame_.Components[scan.Components[0].Index];
    // A unit: an MCU of every component's blocks, or one block of the one component.
    const uint32_t across = interleaved ? mcusAcross_
                                        : (((frame_.Width * single.H + hMax_ - 1u) / hMax_) + 7u) / 8u;
    const uint32_t down = interleaved ? mcusDown_ : (((frame_.Height * single.V + vMax_ - 1u) / vMax_) + 7u) / 8u;
    const uint64_t units = uint64_t{across} * down;
    // A progressive AC scan's bits of the coefficients made non-zero.
    uint64_t* nonZero = nullptr;
    const bool ac = frame_.Progressive && scan.Ss > 0;
    if (ac) {
        std::vector<uint64_t>& map = nonZero_[scan.Components[0].Index];
        // Zeros are filled in only when the map is first sized; later scans find the same size and
        // keep the bits set before.
        map.resize(uint64_t{mcusAcross_} * single.H * mcusDown_ * single.V, 0);
        nonZero = map.data();
    }
    // Differs from across, since the map covers whole units: 1,000 pixels with H and hMax_ 2 are
    // 125 blocks to decode but 126 in a line of the map.
    const uint32_t stride = mcusAcross_ * single.H;  // blocks of a line of the component's map
    // Zero bits are what a flat area of an image codes as when each table's
    // first code is a DC difference of 0 or an end of block; else they code
    // coefficients no picture has in a row, and a sector of zero bytes is not
    // the image's own (free space, or a fragment's end).
    bool zerosMeanCoefficients = false;
    for (const JpegScanComponent& c : scan.Components) {
        const bool dcUsed = !frame_.Progressive || (scan.Ss == 0 && scan.Ah == 0);
        const bool acUsed = !frame_.Progressive || scan.Ss > 0;
        if ((dcUsed && dc_[c.DcTable].Symbols[0] != 0) || (acUsed && ac_[c.AcTable].Symbols[0] != 0))
            zerosMeanCoefficients = true;
    }
    // The index matters only in progressive AC scans. Those have one component, so the interleaved
    // loop can pass 0.
    auto block = [&](const JpegScanComponent& c, uint64_t blockIndex) {
        if (!frame_.Progressive) return decode.Sequential(dc_[c.DcTable], ac_[c.AcTable]);
        if (!ac) {
            if (scan.Ah == 0) return decode.DcFirst(dc_[c.DcTable]);
            // Either value of a refinement bit is valid, so in such a scan a break shows only by
            // zeros, by the data's length or at a marker.
            bits.Take(1);
            return true;
        }
        uint64_t* coefficients = nonZero + blockIndex;
        return scan.Ah == 0 ? decode.AcFirst(ac_[c.AcTable], coefficients) : decode.AcRefine(ac_[c.AcTable], coefficients);
    };
    auto fail = [&](const char* why) {
        broke.Reason = why;
        broke.At = bits.Offset();
        return false;
    };
    uint8_t expectedRestart = kFirstRestart;
    uint32_t sinceRestart = 0;
    for (uint64_t unit = 0; unit < units; ++unit) {
        const uint64_t row = unit / across, column = unit % across;
        bool ok = true;
        if (interleaved) {
            for (const JpegScanComponent& c : scan.Components) {
                const JpegComponent& f = frame_.Components[c.Index];
                for (uint32_t v = 0; v < f.V && ok; ++v)
                    for (uint32_t h = 0; h < f.H && ok; ++h) ok = block(c, 0);
                if (!ok) break;
            }
        } else {
            ok = block(scan.Components[0], row * stride + column);
        }
        if (!ok) return fail(decode.Failure);
        if (zerosMeanCoefficients && bits.ZeroSector()) return fail("a sector of zeros in its image data");
        // Padding can decode as valid codes, so a unit that decoded may still have run past the
        // data and is checked here.
        if (bits.Overrun()) return fail(bits.SourceEnded() ? "the file ends inside its image data" : "the image data ends early");
        // Markers stand between intervals, none after the last unit: 8 units with an interval of 4
        // have one, after the fourth.
        if (restartInterval == 0 || ++sinceRestart < restartInterval || unit + 1 == units) continue;
        uint8_t marker = 0;
        if (!bits.AtMarker(marker)) {
            return fail(bits.SourceEnded() ? "the file ends inside its image data"
                                           : "image data where a restart marker belongs");
        }
        // The codes run from 0xD0 to 0xD7 and start over, so an interval lost or put in from
        // elsewhere usually shows as a wrong number.
        if (marker != expectedRestart)
            return fail(marker >= kFirstRestart && marker <= kLastRestart ? "restart marker out of order"
                                                                          : "the image data ends early");
        bits.TakeMarker();
        // Taken after TakeMarker, so that it is the first byte of the next interval.
        broke.GoodUntil = bits.Offset();
        decode.Restarted();
        sinceRestart = 0;
        expectedRestart = expectedRestart == kLastRestart ? kFirstRestart : expectedRestart + 1;
    }
    uint8_t marker = 0;
    // After the last unit less than a byte may remain before a marker; more data means the blocks
    // decoded were not those of this image.
    if (!bits.AtMarker(marker))
        return fail(bits.SourceEnded() ? "the file ends inside its image data" : "image data past its last block");
    if (marker >= kFirstRestart && marker <= kLastRestart) return fail("a restart marker past its last block");
    bits.Leave();
    return true;
}

}  // namespace vantrel
