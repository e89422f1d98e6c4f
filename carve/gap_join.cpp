#include "carve/gap_join.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Tries and bytes read: where the format tells where the next part begins,
// and where every gap is tried blind.
constexpr uint64_t kTries = 4096, kBlindTries = 256;
constexpr uint64_t kBytesBudget = uint64_t{512} << 20, kBlindBytesBudget = uint64_t{64} << 20;
// Gaps looked for where the format tells where its next part must begin: a
// read of a few bytes at each cluster start, a try only where a part begins.
constexpr uint64_t kLongestGapBytes = uint64_t{16} << 20;
// Gaps tried where it does not.
constexpr uint64_t kBlindGapClusters = 16;

// The bytes of a file in two fragments: [0, split) from start, the rest from
// start + split + gap on, read as one.
class TwoFragments final : public ByteSource {
public:
    TwoFragments(const ByteSource& source, uint64_t start, uint64_t limit, uint64_t split, uint64_t gap)
        : source_(source), start_(start), split_(split), gap_(gap),
          size_(limit - start > split + gap ? limit - start - gap : split) {}

    uint64_t Size() const override { return size_; }
    size_t Read(uint64_t offset, unsigned char* into, size_t n) const override {
        if (offset >= size_) return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
        size_t done = 0;
        if (offset < split_) {
            const size_t first = static_cast<size_t>(std::min<uint64_t>(n, split_ - offset));
            done = source_.Read(start_ + offset, into, first);
            if (done < first) return Counted(done);
        }
        if (done < n) done += source_.Read(start_ + gap_ + offset + done, into + done, n - done);
        return Counted(done);
    }
    uint64_t BytesRead() const { return read_; }

private:
    size_t Counted(size_t n) const {
        read_ += n;
        return n;
    }
    const ByteSource& source_;
    const uint64_t start_, split_, gap_, size_;
    mutable uint64_t read_ = 0;
};

// Another file starts at offset: the second fragment cannot.
bool AnyFormatStarts(const ByteSource& source, uint64_t offset) {
    unsigned char head[32];
    const size_t n = source.Read(offset, head, sizeof head);
    if (n == 0) return true;
    return std::any_of(CarvedFormats().begin(), CarvedFormats().end(),
                       [&](const CarvedFormat& f) { return f.Starts(head, n); });
}

uint32_t Be32(const unsigned char* b) { return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]; }
uint32_t Le32(const unsigned char* b) { return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]; }
uint16_t Le16(const unsigned char* b) { return static_cast<uint16_t>(b[1] << 8 | b[0]); }

// Where, from the file's start, the part after the one that broke must
// begin, when the format says: the chunk after a PNG chunk, the entry after
// a ZIP entry whose header gives its length. 0 when it does not say.
uint64_t NextPartAt(const CarvedFormat& format, const ByteSource& source, uint64_t start, uint64_t brokenPart) {
    unsigned char header[30];
    const std::string kind = format.Kind;
    if (kind == "png" && source.Read(start + brokenPart, header, 8) == 8) return brokenPart + 12 + Be32(header);
    if (kind == "zip" && source.Read(start + brokenPart, header, 30) == 30 && Le32(header) == 0x04034B50 &&
        !(Le16(header + 6) & 8))
        return brokenPart + 30 + Le16(header + 26) + Le16(header + 28) + Le32(header + 18);
    return 0;
}

// What a part the format tells of begins with: a PNG chunk's type, a ZIP
// entry's or central record's signature.
bool PartBeginsAt(const CarvedFormat& format, const ByteSource& source, uint64_t offset) {
    unsigned char b[8];
    const std::string kind = format.Kind;
    if (kind == "png")
        return source.Read(offset, b, 8) == 8 && Be32(b) <= 0x7FFFFFFF &&
               std::all_of(b + 4, b + 8, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    return source.Read(offset, b, 4) == 4 && b[0] == 'P' && b[1] == 'K' &&
           ((b[2] == 3 && b[3] == 4) || (b[2] == 1 && b[3] == 2) || (b[2] == 5 && b[3] == 6));
}

// The gaps worth trying, in bytes: those after which the next part begins
// where the format says, else (blind) the first few cluster counts.
std::vector<uint64_t> GapsToTry(const CarvedFormat& format, const ByteSource& source, uint32_t clusterBytes,
                                uint64_t start, uint64_t limit, const FormatCheck& broken, bool& blind) {
    std::vector<uint64_t> gaps;
    const uint64_t next = NextPartAt(format, source, start, broken.CheckedTo);
    blind = next <= broken.CheckedTo;
    if (!blind) {
        for (uint64_t g = 1; g * clusterBytes <= kLongestGapBytes; ++g)
            if (start + next + g * clusterBytes < limit && PartBeginsAt(format, source, start + next + g * clusterBytes))
                gaps.push_back(g * clusterBytes);
        return gaps;
    }
    for (uint64_t g = 1; g <= kBlindGapClusters; ++g) gaps.push_back(g * clusterBytes);
    return gaps;
}

// Where the first fragment may end, in the order tried: from the last
// checked byte on where a check covers a whole part (an inflate or a chunk
// may run on long past the break before its CRC fails); back from where it
// broke for JPEG, whose decode fails within a few hundred bytes of the break.
// No more than most of them: each costs a try at least.
std::vector<uint64_t> SplitsToTry(const CarvedFormat& format, uint32_t clusterBytes, uint64_t first, uint64_t broke,
                                  uint64_t most) {
    std::vector<uint64_t> splits;
    if (first > broke) return splits;
    if (std::string(format.Kind) == "jpg") {
        for (uint64_t split = broke / clusterBytes * clusterBytes; split >= first && splits.size() < most;
             split -= clusterBytes)
            splits.push_back(split);
        return splits;
    }
    for (uint64_t split = first; split <= broke && splits.size() < most; split += clusterBytes) splits.push_back(split);
    return splits;
}

}  // namespace

bool JoinsAcrossGaps(const CarvedFormat& format) {
    const std::string kind = format.Kind;
    return kind == "png" || kind == "zip" || kind == "gz" || kind == "jpg";
}

GapJoin JoinAcrossGap(const CarvedFormat& format, const ByteSource& source, uint32_t clusterBytes, uint64_t start,
                      uint64_t limit, const FormatCheck& broken) {
    GapJoin join;
    if (clusterBytes == 0 || !JoinsAcrossGaps(format) || broken.Complete || limit <= start) return join;
    // The break lies past the last byte the checks passed and no later than
    // where the walk found it: the first fragment ends at a cluster boundary
    // between (or at the last checked byte), the nearest to it tried first (an inflate
    // may run on long past a break before it fails).
    const uint64_t checked = std::min(broken.CheckedTo, broken.Length);
    bool blind = true;
    const std::vector<uint64_t> gaps = GapsToTry(format, source, clusterBytes, start, limit, broken, blind);
    uint64_t budget = blind ? kBlindBytesBudget : kBytesBudget, tries = 0;
    const uint64_t mostTries = blind ? kBlindTries : kTries;
    const uint64_t first = std::max<uint64_t>(clusterBytes, (checked + clusterBytes - 1) / clusterBytes * clusterBytes);
    for (const uint64_t split : SplitsToTry(format, clusterBytes, first, broken.Length, mostTries)) {
        for (const uint64_t gap : gaps) {
            if (start + split + gap >= limit || AnyFormatStarts(source, start + split + gap)) continue;
            const TwoFragments fragments(source, start, limit, split, gap);
            FormatCheck check = format.Walk(fragments, 0, fragments.Size());
            budget -= std::min(budget, fragments.BytesRead());
            // The second fragment must hold some of the file: a walk that
            // ends inside the first passed no check of the join.
            if (check.Complete && !check.DataUnchecked && check.Length > split) {
                join.Check = std::move(check);
                join.Split = split;
                join.Gap = gap;
                return join;
            }
            if (budget == 0 || ++tries == mostTries) return join;
        }
    }
    return join;
}

}  // namespace vantrel
