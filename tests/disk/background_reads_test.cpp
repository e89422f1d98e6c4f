#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "disk/background_reads.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

class BackgroundReadsTest : public ::testing::Test {
protected:
    BackgroundReadsTest() {
        for (int sector = 0; sector < kSectors; ++sector) {
            std::vector<unsigned char> bytes(512, static_cast<unsigned char>(sector + 1));
            image_.Write(512ull * sector, bytes.data(), bytes.size());
        }
        platform::DriveMap map;
        map.Assign(0, image_.Path());
        disks_ = std::make_unique<SectorAccess>(std::move(map));
    }
    PartitionReader Reader() { return PartitionReader(*disks_, SelectedPartition{"0", {0, kSectors, 512, 4096, 1024}}); }

    static constexpr int kSectors = 64;
    test::TempDir dir_;
    test::SparseImage image_{dir_.File("disk.img"), 512ull * kSectors};
    std::unique_ptr<SectorAccess> disks_;
};

// Reads end in the order asked; each buffer gets its own sectors; a read past
// the end of the disk ends too, and fails.
TEST_F(BackgroundReadsTest, ReadsInTheOrderAsked) {
    std::vector<std::vector<unsigned char>> buffers(8, std::vector<unsigned char>(1024, 0xEE));
    BackgroundReads reads(Reader());
    for (size_t i = 0; i < buffers.size(); ++i)
        EXPECT_EQ(reads.Ask(1024 * (7 - i), buffers[i].data(), 1024), i);
    std::vector<unsigned char> beyond(512, 0xEE);
    EXPECT_EQ(reads.Ask(512ull * kSectors * 2, beyond.data(), 512), 8u);
    size_t done = 0;
    while (done < 9) done = reads.WaitForMore(done, std::chrono::milliseconds(1000));
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(buffers[i][0], 2 * (7 - i) + 1) << i;
        EXPECT_EQ(buffers[i][1023], 2 * (7 - i) + 2) << i;
    }
    EXPECT_EQ(beyond, std::vector<unsigned char>(512, 0));  // the failed read left zeros
}

// A cancel ends the reads not begun: their buffers stay as they were, and
// what it answers as done is done.
TEST_F(BackgroundReadsTest, CancelLeavesTheRestUntouched) {
    std::vector<std::vector<unsigned char>> buffers(200, std::vector<unsigned char>(512, 0xEE));
    size_t done;
    {
        BackgroundReads reads(Reader());
        for (size_t i = 0; i < buffers.size(); ++i) reads.Ask(512 * (i % kSectors), buffers[i].data(), 512);
        done = reads.Cancel();
        EXPECT_EQ(reads.Cancel(), done);
        EXPECT_EQ(reads.WaitForMore(done, std::chrono::milliseconds(0)), done);
    }
    ASSERT_LE(done, buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i)
        EXPECT_EQ(buffers[i][100], i < done ? (i % kSectors) + 1 : 0xEE) << i;
}

}  // namespace
}  // namespace vantrel
