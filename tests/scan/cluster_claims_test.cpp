#include "scan/cluster_claims.h"

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace vantrel {
namespace {

TEST(ClusterClaims, StretchesJoinWhenTheyMeetOrOverlap) {
    struct Case {
        uint64_t first, count;
        size_t stretches;
    } cases[] = {
        {10, 5, 1},   // [10, 15)
        {20, 5, 2},   // [20, 25)
        {15, 5, 1},   // touches both: [10, 25)
        {30, 1, 2},
        {0, 100, 1},  // swallows everything
    };
    ClusterClaims claims;
    for (const Case& c : cases) {
        claims.Add(c.first, c.count);
        EXPECT_EQ(claims.Stretches(), c.stretches) << c.first;
    }
    EXPECT_TRUE(claims.Claims(0));
    EXPECT_TRUE(claims.Claims(99));
    EXPECT_FALSE(claims.Claims(100));
}

TEST(ClusterClaims, ABitmapKeepsOnlyTheBitsAClaimStandsBehind) {
    ClusterClaims claims;
    claims.Add(2, 3);   // 2, 3, 4
    claims.Add(14, 4);  // 14 .. 17, past the bitmap's end at 16
    const ClusterBitmap bitmap(std::vector<unsigned char>{0xFF, 0x0F});  // 0 .. 11 in use
    const ClusterBitmap kept = claims.OnlyClaimed(bitmap);
    ASSERT_EQ(kept.ClusterCount(), 16u);
    for (int64_t c = 0; c < 16; ++c)
        EXPECT_EQ(kept.CountInUse(c, 1), c >= 2 && c <= 4 ? 1u : 0u) << c;
}

TEST(ClusterClaims, EveryRunOfEveryNonResidentAttributeOfARecordIsClaimed) {
    // A record with a non-resident $DATA of two runs: 8 clusters at 100, then 4 at 300.
    test::RecordBuilder record(40, 0x01);
    // Run 1: length 8, at 100 (0x64); run 2: length 4, at 100 + 200 (0xC8).
    record.NonResidentData(12 * 4096, {0x11, 0x08, 0x64, 0x21, 0x04, 0xC8, 0x00, 0x00}).End();
    const std::vector<unsigned char> bytes = record.OnDisk();  // the walk and the runs lie in its first sector
    ClusterClaims claims;
    claims.AddRecord(bytes.data(), 1024);
    EXPECT_EQ(claims.Stretches(), 2u);
    for (uint64_t c : {100, 107, 300, 303}) EXPECT_TRUE(claims.Claims(c)) << c;
    for (uint64_t c : {99, 108, 299, 304}) EXPECT_FALSE(claims.Claims(c)) << c;
}

}  // namespace
}  // namespace vantrel
