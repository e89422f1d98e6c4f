// The plan of the MFT's reads: a function of where the MFT lies and the
// volume's sizes alone.
#include <gtest/gtest.h>

#include "scan/mft_reading.h"

namespace vantrel {
namespace {

constexpr uint32_t kCluster = 4096;

PartitionGeometry Geometry() { return PartitionGeometry{2048, 1u << 24, 512, kCluster, 1024}; }

MftLocation Location(RunList runs) {
    MftLocation location;
    uint64_t clusters = 0;
    for (const DataRun& r : runs) clusters += r.Length;
    location.Runs = std::move(runs);
    location.Bytes = clusters * kCluster;
    return location;
}

TEST(PlanMftReads, ReadsInDiskOrderEachToItsPlaceInTheImage) {
    // 4 clusters at 100, 2 sparse, 3000 at 50: the last piece lies first on the disk.
    const MftLocation location = Location({{100, 4, false}, {0, 2, true}, {50, 3000, false}});
    const MftReadPlan plan = PlanMftReads(location, Geometry(), true);
    EXPECT_FALSE(plan.Compact);  // out of disk order: a compact image could not keep up
    ASSERT_EQ(plan.Reads.size(), 3u);
    EXPECT_EQ(plan.Reads[0].VolumeByte, 50u * kCluster);
    EXPECT_EQ(plan.Reads[0].ImageOffset, 6u * kCluster);
    EXPECT_EQ(plan.Reads[0].Bytes, kMftReadBytes);
    EXPECT_EQ(plan.Reads[1].VolumeByte, 50u * kCluster + kMftReadBytes);
    EXPECT_EQ(plan.Reads[1].Bytes, 3000u * kCluster - kMftReadBytes);
    EXPECT_EQ(plan.Reads[2].VolumeByte, 100u * kCluster);
    EXPECT_EQ(plan.Reads[2].ImageOffset, 0u);
    EXPECT_EQ(plan.BytesAfterRead.back(), 3004u * kCluster);
    // The pieces cover the image in its order; the sparse run is nothing to read.
    uint64_t at = 0;
    for (const MftReadPlan::Piece& piece : plan.Pieces) {
        EXPECT_EQ(piece.ImageOffset, at);
        at += piece.Bytes;
    }
    EXPECT_EQ(at, location.Bytes);
    EXPECT_EQ(plan.Pieces[1].Read, MftReadPlan::kNothingToRead);
    EXPECT_EQ(plan.Pieces[1].Bytes, 2u * kCluster);
}

TEST(PlanMftReads, ACompactImageWhenThePiecesLieInOrder) {
    const MftLocation location = Location({{50, 3000, false}, {4000, 8, false}});
    const MftReadPlan compact = PlanMftReads(location, Geometry(), true);
    EXPECT_TRUE(compact.Compact);
    EXPECT_EQ(compact.LargestRead, kCompactMftReadBytes);
    EXPECT_FALSE(PlanMftReads(location, Geometry(), false).Compact);  // all files listed: the whole image
    // A run list that stops short: the rest of the MFT is nothing to read.
    MftLocation cut = location;
    cut.Bytes += 16 * kCluster;
    const MftReadPlan plan = PlanMftReads(cut, Geometry(), false);
    EXPECT_EQ(plan.Pieces.back().Read, MftReadPlan::kNothingToRead);
    EXPECT_EQ(plan.Pieces.back().ImageOffset, location.Bytes);
}

}  // namespace
}  // namespace vantrel
