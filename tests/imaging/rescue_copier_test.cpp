// The copier over a source in memory whose bad sectors fail and whose slow
// blocks take long, each read written down.
#include "imaging/rescue_copier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

namespace vantrel {
namespace {

constexpr uint32_t kSector = 512;

// One read as the copier reported it: offset and count come from the read callback, phase and pass
// from the progress callback that follows.
struct Read {
    uint64_t offset;
    size_t count;
    RescuePhase phase;
    int pass;
};

// Plays the drive and the image file at once and keeps the log of reads. The copiers it hands out
// hold its address, so it must stay in place for as long as one of them is used. Several copiers
// may work on it in turn, adding to the same image and log.
class FakeSource {
public:
    FakeSource(uint64_t size, std::set<uint64_t> badSectors, std::set<uint64_t> slowBlocks = {})
        : bytes_(size), image_(size, 0xEE), bad_(std::move(badSectors)), slow_(std::move(slowBlocks)) {
        // The i / 511 term makes neighbouring sectors differ. With i * 7 alone they would all be
        // alike, since 512 * 7 is a multiple of 256, and a sector copied to the wrong place would
        // go unnoticed.
        for (uint64_t i = 0; i < size; ++i) bytes_[i] = static_cast<unsigned char>(i * 7 + i / 511);
    }

    // Builds a copier from three callbacks: read, write and progress. A negative stopAfter lets it
    // run to the end; with 3, the third progress report returns false and asks it to stop.
    RescueCopier Copier(RescueStatus& status, const RescueSettings& settings, int stopAfter = -1) {
        return RescueCopier(
            status, settings,
            [this](uint64_t offset, void* buffer, size_t count) {
                // Logged before the outcome is known, so that failed reads count as well.
                asked_.push_back(offset);
                askedCounts_.push_back(count);
                // Only a read that starts exactly at a listed offset is slowed, so a test must
                // choose its block size to match.
                if (slow_.count(offset)) std::this_thread::sleep_for(std::chrono::milliseconds(120));
                // One bad sector anywhere in the range fails the whole read and leaves the buffer
                // unfilled.
                for (uint64_t s = offset / kSector; s * kSector < offset + count; ++s)
                    if (bad_.count(s)) return false;
                std::memcpy(buffer, bytes_.data() + offset, count);
                return true;
            },
            [this](uint64_t offset, const void* data, size_t count, std::string*) {
                std::memcpy(image_.data() + offset, data, count);
                return true;
            },
            [this, stopAfter](RescuePhase phase, int pass, uint64_t) {
                // Takes the latest request as the one being reported, which relies on a report
                // coming after each read and before the next.
                reads_.push_back(Read{asked_.back(), askedCounts_.back(), phase, pass});
                return stopAfter < 0 || reads_.size() < static_cast<size_t>(stopAfter);
            });
    }
    // How many reads touched the sector.
    int ReadsOf(uint64_t sector) const {
        int n = 0;
        for (const Read& r : reads_)
            if (sector * kSector >= r.offset && sector * kSector < r.offset + r.count) ++n;
        return n;
    }

    std::vector<unsigned char> bytes_, image_;
    std::set<uint64_t> bad_, slow_;
    std::vector<uint64_t> asked_;
    std::vector<size_t> askedCounts_;
    std::vector<Read> reads_;
};

// The 4 MiB hold 8192 sectors, so 8191 is the last. The nine bad ones make 4608 bytes, and since
// rescued and bad bytes together must equal the size, no byte may be left in another state.
TEST(RescueCopier, EveryGoodByteIsCopiedAndEachBadSectorReadAtMostTwice) {
    const uint64_t size = 4 << 20;
    // A lone bad sector, a run of them across a block boundary, and the last sector.
    const std::set<uint64_t> bad = {300, 2040, 2041, 2042, 2050, 2051, 2052, 2053, 8191};
    FakeSource source(size, bad);
    RescueStatus status(size);
    RescueSettings settings;
    RescueCopier copier = source.Copier(status, settings);
    ASSERT_TRUE(copier.Rescue({DriveStretch{0, size}}));
    EXPECT_EQ(status.Bytes(kRescued) + status.Bytes(kBadSector), size);
    EXPECT_EQ(status.Bytes(kBadSector), bad.size() * kSector);
    for (uint64_t s : bad) {
        EXPECT_EQ(status.BytesWithin(s * kSector, (s + 1) * kSector, kBadSector), kSector) << s;
        EXPECT_LE(source.ReadsOf(s), 2) << s;
        EXPECT_GE(source.ReadsOf(s), 1) << s;
    }
    for (uint64_t s = 0; s < size / kSector; ++s)
        if (!bad.count(s))
            ASSERT_EQ(std::memcmp(source.image_.data() + s * kSector, source.bytes_.data() + s * kSector, kSector), 0) << s;
    // After the first failure of the first pass, the next read lies a skip further on.
    size_t failed = 0;
    while (source.reads_[failed].offset + source.reads_[failed].count <= 300 * kSector) ++failed;
    // The loop above stops at the first read that ends beyond byte 153600, where sector 300
    // begins. That read failed, so the next must start at least FirstSkip bytes past its end.
    EXPECT_GE(source.reads_[failed + 1].offset, source.reads_[failed].offset + source.reads_[failed].count + settings.FirstSkip);
    EXPECT_EQ(source.reads_[failed + 1].pass, 1);
}

TEST(RescueCopier, RetryPassesReadTheBadSectorsAgainAndOnlyThem) {
    const uint64_t size = 1 << 20;
    FakeSource source(size, {100, 101});
    RescueStatus status(size);
    RescueSettings settings;
    settings.RetryPasses = 2;
    RescueCopier copier = source.Copier(status, settings);
    ASSERT_TRUE(copier.Rescue({DriveStretch{0, size}}));
    // The limit of two from the test above, plus one read for each of the two retry passes.
    EXPECT_EQ(source.ReadsOf(100), 4);
    EXPECT_EQ(source.ReadsOf(101), 4);
    for (const Read& r : source.reads_)
        if (r.phase == RescuePhase::Retrying) EXPECT_TRUE(r.offset == 100 * kSector || r.offset == 101 * kSector);
}

TEST(RescueCopier, ASlowAreaIsPassedOverFirstAndReadInALaterPass) {
    const uint64_t size = 2 << 20;
    const uint64_t slowStart = 512 * 1024;  // three slow blocks of 64 KiB
    FakeSource source(size, {}, {slowStart, slowStart + 65536, slowStart + 131072});
    RescueStatus status(size);
    RescueSettings settings;
    settings.BlockBytes = 65536;
    // Lies between an instant read and the 120 ms of a slow one, with room on both sides for a
    // busy machine.
    settings.SlowRead = std::chrono::milliseconds(60);
    RescueCopier copier = source.Copier(status, settings);
    ASSERT_TRUE(copier.Rescue({DriveStretch{0, size}}));
    EXPECT_EQ(status.Bytes(kRescued), size);
    EXPECT_EQ(source.image_, source.bytes_);
    // The first pass read the first slow block and skipped the next; the drive beyond was read in that pass.
    bool secondSlowInFirstPass = false, beyondInFirstPass = false;
    for (const Read& r : source.reads_) {
        if (r.pass != 1 || r.phase != RescuePhase::Copying) continue;
        secondSlowInFirstPass |= r.offset == slowStart + 65536;
        // The slow blocks end at slowStart + 3 * 65536; this looks one block further on, so the
        // skip may overshoot a little.
        beyondInFirstPass |= r.offset >= slowStart + 4 * 65536;
    }
    EXPECT_FALSE(secondSlowInFirstPass);
    EXPECT_TRUE(beyondInFirstPass);
}

TEST(RescueCopier, AStoppedRunKeepsWhatItReadAndGoesOnWhereItStopped) {
    const uint64_t size = 1 << 20;
    FakeSource source(size, {40});
    RescueStatus status(size);
    // Stops at the third report, so Rescue returns false with most of the source still untouched.
    RescueCopier stopped = source.Copier(status, RescueSettings{}, 3);
    EXPECT_FALSE(stopped.Rescue({DriveStretch{0, size}}));
    EXPECT_EQ(source.reads_.size(), 3u);
    const uint64_t rescuedBefore = status.Bytes(kRescued);
    EXPECT_GT(rescuedBefore, 0u);
    // Leaves only the second run's reads in the log, while the status and the image carry over
    // from the first.
    source.reads_.clear();
    RescueCopier again = source.Copier(status, RescueSettings{});
    ASSERT_TRUE(again.Rescue({DriveStretch{0, size}}));
    EXPECT_EQ(status.Bytes(kRescued), size - kSector);
    for (const Read& r : source.reads_) EXPECT_LT(status.BytesWithin(r.offset, r.offset + r.count, kNeverTried), 1u);
    EXPECT_LE(source.ReadsOf(40), 2);
}

}  // namespace
}  // namespace vantrel
