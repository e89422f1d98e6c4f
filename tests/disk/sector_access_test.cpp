/*
 * Follows a read from a cluster number to bytes on a drive: the geometry turns clusters into drive
 * sectors, SectorAccess finds the image, file or memory that the drive map gives for a drive's
 * number, and PartitionReader joins the two. The rule checked throughout is that a buffer holds
 * the disk's bytes or zeros after a read, even a failed one. A read that begins inside the disk
 * but runs past its end succeeds, while one that begins beyond the end fails. The last tests cover
 * the texts and paths the drive map is built from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disk/partition_reader.h"
#include "disk/sector_access.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// With 4096 / 512 = 8 sectors to a cluster, cluster 1 lies at 63 + 8 = 71 and 16000 sectors make
// 2000 clusters. Negative clusters, and those whose product leaves 64 bits, give no value instead
// of a wrapped sector that would read some other place.
TEST(PartitionGeometry, ConvertsClustersToDriveSectors) {
    PartitionGeometry g{63, 16000, 512, 4096, 1024};
    EXPECT_EQ(g.ClusterSector(0), 63u);
    EXPECT_EQ(g.ClusterSector(1), 71u);
    EXPECT_EQ(g.ClusterSector(786432), 6291519u);
    EXPECT_EQ(g.ClusterCount(), 2000u);
    EXPECT_EQ(g.ByteSize(), 16000u * 512);
    EXPECT_EQ(g.DriveByteOffset(), 63u * 512);
    EXPECT_FALSE(g.ClusterSector(-1));
    EXPECT_FALSE(g.ClusterSector(INT64_MAX));
    // Bytes inside the partition: a cluster a hostile run names past 2^64 bytes has none.
    EXPECT_EQ(g.ClusterByte(3), 3u * 4096);
    EXPECT_FALSE(g.ClusterByte(-1));
    EXPECT_FALSE(g.ClusterByte(INT64_MAX));
    // 2^51 * 4096 = 2^63 is one more than a signed 64-bit number holds, so the answer has to stay
    // unsigned.
    EXPECT_EQ(g.ClusterByte(int64_t{1} << 51), uint64_t{1} << 63);

    // Sectors of 4096 bytes: 65536 / 4096 = 16 to a cluster, so cluster 3 lies 48 sectors in. Both
    // start and length need more than 32 bits.
    PartitionGeometry big{uint64_t{1} << 33, uint64_t{1} << 32, 4096, 65536, 4096};
    EXPECT_EQ(big.SectorsPerCluster(), 16u);
    EXPECT_EQ(big.ClusterSector(3), (uint64_t{1} << 33) + 48);
    EXPECT_EQ(big.ClusterCount(), uint64_t{1} << 28);
}

class SectorAccessTest : public ::testing::Test {
protected:
    // Drive 0 is the image, drive 1 has a path at which no file is made, and other numbers stay
    // unassigned, which gives the tests two different ways for a drive to be missing.
    SectorAccess Disks() {
        platform::DriveMap map;
        map.Assign(0, image_.Path());
        map.Assign(1, dir_.File("missing.img"));
        return SectorAccess(std::move(map));
    }
    test::TempDir dir_;
    // Made from a path in dir_, so it must be declared after it. At 4196 bytes it has eight whole
    // sectors, 0 to 7, and 100 bytes of sector 8.
    test::SparseImage image_{dir_.File("disk.img"), 4096 + 100};  // ends mid-sector
};

TEST_F(SectorAccessTest, ReadsTheBytesAtTheSector) {
    unsigned char mark[4] = {1, 2, 3, 4};
    image_.Write(512 * 3, mark, 4);
    SectorAccess disks = Disks();
    // Filled with a value the image does not hold, so a zero found later was put there by the
    // read.
    std::vector<unsigned char> buffer(512, 0xEE);
    ASSERT_TRUE(disks.ReadSectors("0", 3, buffer.data(), 512));
    EXPECT_EQ(0, std::memcmp(buffer.data(), mark, 4));
    EXPECT_EQ(buffer[4], 0);
}

TEST_F(SectorAccessTest, MissingDriveFailsAndLeavesZeros) {
    SectorAccess disks = Disks();
    std::vector<unsigned char> buffer(4096, 0xEE);
    // Drive 1 has no file and drive 2 no assignment; the rest are not drive numbers, and the
    // leading space in the last is not skipped to make it 0.
    for (const char* drive : {"1", "2", "x", "", "-1", " 0"}) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_FALSE(disks.ReadSectors(drive, 0, buffer.data(), 4096)) << drive;
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 4096) << drive;
    }
}

TEST_F(SectorAccessTest, ReadCutShortByTheEndSucceedsWithZerosAfterIt) {
    unsigned char tail[100];
    std::memset(tail, 0x5A, sizeof tail);
    image_.Write(4096, tail, sizeof tail);
    SectorAccess disks = Disks();
    std::vector<unsigned char> buffer(4096, 0xEE);
    // Sector 8 starts at byte 4096, so of the 4096 bytes asked for only 100 exist, which land at 0
    // to 99.
    ASSERT_TRUE(disks.ReadSectors("0", 8, buffer.data(), 4096));
    EXPECT_EQ(buffer[99], 0x5A);
    EXPECT_EQ(buffer[100], 0);
    EXPECT_EQ(buffer[4095], 0);
}

// Areas known unreadable (an image's areas never rescued) read as zeros, the
// rest of a read that crosses them as it is, and the read says it is not whole.
TEST_F(SectorAccessTest, KnownUnreadableAreasReadAsZerosAroundTheRest) {
    std::vector<unsigned char> pattern(4096);
    // Values run from 1 to 251 and are never zero, so a zero in the buffer can only be a lost
    // byte. As 251 does not divide 512, data read from a neighbouring sector would not match
    // either.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i % 251 + 1);
    image_.Write(0, pattern.data(), pattern.size());
    SectorAccess disks = Disks();
    disks.MarkUnreadable("0", 1024, 512);
    disks.MarkUnreadable("0", 1536, 512);  // joins the one before
    // Covers only part of sector 7: bytes 3584 to 3683 are lost, and the rest of that sector must
    // still come through.
    disks.MarkUnreadable("0", 3584, 100);
    EXPECT_EQ(disks.UnreadableBytes("0"), 1124u);
    EXPECT_EQ(disks.UnreadableWithin("0", 0, 4096), (std::vector<DriveStretch>{{1024, 1024}, {3584, 100}}));
    std::vector<unsigned char> buffer(4096, 0xEE);
    EXPECT_FALSE(disks.ReadSectors("0", 0, buffer.data(), 4096));
    for (size_t i = 0; i < buffer.size(); ++i) {
        const bool lost = (i >= 1024 && i < 2048) || (i >= 3584 && i < 3684);
        ASSERT_EQ(buffer[i], lost ? 0 : pattern[i]) << i;
    }
    // A read beside them is whole, and another drive knows nothing of them.
    EXPECT_TRUE(disks.ReadSectors("0", 0, buffer.data(), 1024));
    // The range ends at byte 1024, just where the first area begins; touching it is not
    // overlapping it.
    EXPECT_TRUE(disks.UnreadableWithin("0", 0, 1024).empty());
    EXPECT_EQ(disks.UnreadableBytes("1"), 0u);
}

TEST_F(SectorAccessTest, ReadBeyondTheEndFails) {
    SectorAccess disks = Disks();
    std::vector<unsigned char> buffer(512, 0xEE);
    EXPECT_FALSE(disks.ReadSectors("0", 100, buffer.data(), 512));
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 512);
}

TEST_F(SectorAccessTest, WriteLandsAtTheSectorAndIsReadBack) {
    SectorAccess disks = Disks();
    std::vector<unsigned char> sector(512, 0x42);
    // The write has to show through a reader that was opened before it.
    ASSERT_TRUE(disks.ReadSectors("0", 2, std::vector<unsigned char>(512).data(), 512));  // keeps a reader open
    ASSERT_TRUE(disks.WriteSectors("0", 2, sector.data(), 512));
    std::vector<unsigned char> back(512);
    ASSERT_TRUE(disks.ReadSectors("0", 2, back.data(), 512));
    EXPECT_EQ(back, sector);
    EXPECT_FALSE(disks.WriteSectors("1", 0, sector.data(), 512));
}

TEST_F(SectorAccessTest, ReachesSectorsPastTwoTebibytes) {
    // Sector 2^32 + 5 lies beyond what 32-bit sector numbers reach.
    const uint64_t sector = (uint64_t{1} << 32) + 5;
    // The image is sparse, so its 2 TiB take up next to no space. Its last sector is the one after
    // the mark, 2^32 + 6.
    test::SparseImage big(dir_.File("big.img"), (sector + 2) * 512);
    unsigned char mark[4] = {9, 8, 7, 6};
    big.Write(sector * 512, mark, 4);
    platform::DriveMap map;
    map.Assign(0, big.Path());
    SectorAccess disks(std::move(map));
    std::vector<unsigned char> buffer(512);
    ASSERT_TRUE(disks.ReadSectors("0", sector, buffer.data(), 512));
    EXPECT_EQ(0, std::memcmp(buffer.data(), mark, 4));

    // The same sector through a partition that starts past 2 TiB.
    SelectedPartition partition{"0", PartitionGeometry{sector - 21, 64, 512, 4096, 1024}};
    // The partition begins at sector 2^32 - 16, so cluster 2, 16 sectors in, begins at 2^32 and
    // the mark lies 5 sectors into it. The cluster's eighth sector is past the image's end, yet
    // the read succeeds as one cut short.
    PartitionReader reader(disks, partition);
    std::vector<unsigned char> cluster(4096);
    ASSERT_TRUE(reader.ReadClusters(2, 1, cluster.data()));
    EXPECT_EQ(0, std::memcmp(cluster.data() + 5 * 512, mark, 4));
    EXPECT_FALSE(reader.ReadClusters(-1, 1, cluster.data()));
}

// 8192 bytes are 16 sectors, so 15 is the last; sector 16 starts exactly at the end and already
// counts as beyond it.
TEST(SectorAccessMemory, InMemoryDiskServesReads) {
    auto disk = std::make_shared<std::vector<unsigned char>>(8192, 0x11);
    platform::DriveMap map;
    map.AssignMemory(2, disk);
    SectorAccess disks(std::move(map));
    std::vector<unsigned char> buffer(512);
    ASSERT_TRUE(disks.ReadSectors("2", 15, buffer.data(), 512));
    EXPECT_EQ(buffer[511], 0x11);
    EXPECT_FALSE(disks.ReadSectors("2", 16, buffer.data(), 512));
}

// The text is split at the first equals sign, so a path may hold more of them. A number of 64, a
// negative one, or an empty side is refused.
TEST(DriveMap, ParsesAssignments) {
    std::string error;
    auto ok = platform::DriveMap::ParseAssignment("2=/tmp/a=b.img", &error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->first, 2);
    EXPECT_EQ(ok->second, "/tmp/a=b.img");
    for (const char* bad : {"64=/x", "a=/x", "=/x", "1=", "1", "-1=/x"}) {
        EXPECT_FALSE(platform::DriveMap::ParseAssignment(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// A lower-case letter is answered in upper case. The whole path must match: a closing backslash,
// another prefix or a digit in the letter's place gives 0.
TEST(DriveMap, VolumeLettersOnlyFromVolumePaths) {
    EXPECT_EQ(platform::VolumeDrivePath('C'), "\\\\.\\C:");
    EXPECT_EQ(platform::VolumeLetterOf(platform::VolumeDrivePath('D')), 'D');
    EXPECT_EQ(platform::VolumeLetterOf("\\\\.\\e:"), 'E');
    for (const char* other : {"\\\\.\\PHYSICALDRIVE0", "\\\\.\\C:\\", "C:", "\\\\?\\C:", "/dev/sda", "\\\\.\\1:"})
        EXPECT_EQ(platform::VolumeLetterOf(other), 0) << other;
}

}  // namespace
}  // namespace vantrel
