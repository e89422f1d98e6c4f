// The time left of a long read: nothing said for its first seconds, then the
// speed it keeps lately, not the burst it began with; the texts of both.
#include "frontend/time_left.h"

#include <gtest/gtest.h>

#include "frontend/scan_texts.h"

namespace vantrel {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(TimeLeftEstimate, SettlesOnTheSpeedKeptLately) {
    TimeLeftEstimate estimate;
    const uint64_t total = 40000 * kMiB;
    // The first two seconds through the page cache at 2 GiB/s, then the disk at 100 MiB/s.
    uint64_t done = 0;
    double seconds = 0;
    for (; seconds < 2; seconds += 0.25) estimate.Report(done += 512 * kMiB, total, seconds + 0.25);
    EXPECT_FALSE(estimate.SecondsLeft());  // too early to tell
    for (; seconds < 60; seconds += 0.25) estimate.Report(done += 25 * kMiB, total, seconds + 0.25);
    ASSERT_TRUE(estimate.SecondsLeft());
    const double truth = static_cast<double>(total - done) / (100.0 * kMiB);
    EXPECT_NEAR(*estimate.SecondsLeft(), truth, truth * 0.05);
    // An average since the start would say much less: the burst would count.
    const double sinceStart = seconds * static_cast<double>(total - done) / static_cast<double>(done);
    EXPECT_LT(sinceStart, truth * 0.85);
    ASSERT_TRUE(estimate.BytesPerSecond());
    EXPECT_NEAR(*estimate.BytesPerSecond(), 100.0 * kMiB, 5.0 * kMiB);
}

TEST(TimeLeftEstimate, TheTextsSayWhatIsKnown) {
    const LanguageFile english;
    EXPECT_EQ(PartitionReadText(english, 512 * kMiB, 2048 * kMiB, std::nullopt), "0.5 of 2.0 GiB, time left: measuring");
    EXPECT_EQ(PartitionReadText(english, 512 * kMiB, 2048 * kMiB, 75.0), "0.5 of 2.0 GiB, 1:15 left");
    // Before a deep scan: a common disk's speed, or the one measured on the drive.
    EXPECT_EQ(DeepScanEstimate(english, 300'000'000'000), "about 33 min");
    EXPECT_EQ(DeepScanEstimate(english, 300'000'000'000, 1'000'000'000.0), "about 5 min");
}

}  // namespace
}  // namespace vantrel
