// MFT records found anywhere in a partition's bytes, and grouped by the MFT
// they came from, on records built byte by byte.
#include <gtest/gtest.h>

#include <cstring>

#include "scan/cluster_bitmap.h"
#include "scan/earlier_mft_groups.h"
#include "format/mft_record_search.h"
#include "scan/mft_records.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

using test::RecordBuilder;

std::vector<unsigned char> Record(uint32_t number, uint64_t logSequence = 0) {
    auto bytes = RecordBuilder(number).StandardInformation(1).FileName(5, u"f.txt").ResidentData({1}).End().OnDisk();
    for (int i = 0; i < 8; ++i) bytes[0x08 + i] = static_cast<unsigned char>(logSequence >> (8 * i));
    return bytes;
}

void Put(std::vector<unsigned char>& disk, uint64_t at, const std::vector<unsigned char>& record) {
    if (disk.size() < at + record.size()) disk.resize(at + record.size());
    std::memcpy(disk.data() + at, record.data(), record.size());
}

TEST(MftRecordSearch, RecordsFoundByTheirOwnEvidenceOnly) {
    std::vector<unsigned char> disk(64 * 1024, 0);
    Put(disk, 0, Record(40));
    Put(disk, 3 * 512, Record(41));  // at an odd multiple of 512: records of a 512-byte-cluster MFT lie so
    auto broken = Record(42);
    broken[1022] ^= 0xFF;  // the last block was not written with the rest
    Put(disk, 8192, broken);
    auto wrongSize = Record(43);
    wrongSize[0x1C] = 0x00;
    wrongSize[0x1D] = 0x10;  // a 4 KiB record where 1 KiB ones are sought
    Put(disk, 12288, wrongSize);
    std::memcpy(disk.data() + 16384, "FILE0000 and some text", 22);
    auto high = Record(7);
    high[0x2A] = 0x02;  // the number's bits above 32
    Put(disk, 20480, high);
    const auto cut = Record(44);
    Put(disk, disk.size() - 512, std::vector<unsigned char>(cut.begin(), cut.begin() + 512));  // cut off

    FoundRecords found;
    FindRecordsIn(disk.data(), disk.size(), 1 << 20, 1024, found);
    ASSERT_EQ(found.Records.size(), 3u);
    EXPECT_EQ(found.Records[0].Offset, (1u << 20) + 0);
    EXPECT_EQ(found.Records[0].Number, 40u);
    EXPECT_EQ(found.Records[1].Offset, (1u << 20) + 1536);
    EXPECT_EQ(found.Records[2].Number, (uint64_t{2} << 32) + 7);
    // Data that begins off a 512-byte boundary of the partition is searched at the boundaries.
    FoundRecords shifted;
    FindRecordsIn(disk.data() + 100, disk.size() - 100, (1u << 20) + 100, 1024, shifted);
    ASSERT_FALSE(shifted.Records.empty());
    EXPECT_EQ(shifted.Records[0].Offset, (1u << 20) + 1536);
}

// The records of a disk in memory, read as the deep scan reads them again.
RecordReader ReaderOf(const std::vector<unsigned char>& disk, uint32_t recordSize) {
    return [&disk, recordSize](uint64_t offset, unsigned char* record) {
        if (offset > disk.size() || disk.size() - offset < recordSize) return false;
        std::memcpy(record, disk.data() + offset, recordSize);
        return true;
    };
}

// Records placed as an MFT places them: record n at base + n record sizes.
void PlaceMft(std::vector<unsigned char>& disk, uint64_t base, uint32_t first, uint32_t count) {
    for (uint32_t n = first; n < first + count; ++n) Put(disk, base + uint64_t{n} * 1024, Record(n));
}

TEST(EarlierMftGroups, RecordZeroJoinsItsRunsAndTellsTheClusterSize) {
    std::vector<unsigned char> disk;
    // A former MFT with 4 KiB clusters in two runs: records 0-19 at cluster 64
    // (byte 256 KiB), records 40-59 at cluster 300 (VCN 10).
    const std::vector<unsigned char> runs = {0x11, 0x0A, 0x40, 0x21, 0x0A, 0xEC, 0x00, 0x00};  // 10 at 64, 10 at 300
    Put(disk, 64 * 4096, RecordBuilder(0).NonResidentData(80 * 1024, runs).End().OnDisk());
    PlaceMft(disk, 64 * 4096, 1, 19);
    PlaceMft(disk, 300 * 4096 - 40 * 1024, 40, 20);
    // Another former MFT, record 0 lost: records 100-119 at 2 MiB.
    PlaceMft(disk, 2u << 20, 100, 20);
    // A few stray copies, one record twice (the newer counts).
    Put(disk, (3u << 20) + 0, Record(500, 10));
    Put(disk, (3u << 20) + 8192, Record(500, 20));
    Put(disk, (3u << 20) + 16384, Record(501));

    FoundRecords found;
    FindRecordsIn(disk.data(), disk.size(), 0, 1024, found);
    const std::vector<EarlierMftGroup> groups = GroupEarlierRecords(found, 1024, 512, ReaderOf(disk, 1024));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].ClusterBytes, 4096u);
    EXPECT_EQ(groups[0].Records.size(), 40u);
    EXPECT_EQ(found.Records[groups[0].Records.front()].Number, 0u);
    EXPECT_EQ(found.Records[groups[0].Records.back()].Number, 59u);
    EXPECT_EQ(groups[1].ClusterBytes, 0u);  // not told: the scan finds it another way
    EXPECT_EQ(groups[1].Records.size(), 20u);
    ASSERT_EQ(groups[2].Records.size(), 2u);
    EXPECT_EQ(found.Records[groups[2].Records[0]].LogSequence, 20u);
    EXPECT_EQ(found.Records[groups[2].Records[1]].Number, 501u);
}

// Record numbers near 2^48 in records of 64 KiB, and records found at the
// partition's far end, group without any arithmetic overflow (the sanitizer
// suite runs this), and every record is kept in a group.
TEST(EarlierMftGroups, HugeRecordNumbersAndOffsetsGroupWithoutOverflow) {
    FoundRecords found;
    const uint64_t highest = (uint64_t{1} << 48) - 1;
    const uint32_t recordSize = 65536;
    for (const auto& [offset, number] : std::vector<std::pair<uint64_t, uint64_t>>{
             {0, highest}, {recordSize, 0}, {uint64_t{1} << 62, highest - 5}, {(uint64_t{1} << 62) + recordSize, highest - 4}})
        found.Records.push_back(FoundRecord{offset, number, 1});
    const std::vector<unsigned char> zeros;  // no record 0 can be read
    const std::vector<EarlierMftGroup> groups = GroupEarlierRecords(found, recordSize, 512, ReaderOf(zeros, recordSize));
    size_t records = 0;
    for (const EarlierMftGroup& g : groups) records += g.Records.size();
    EXPECT_EQ(records, 4u);
}

// An earlier MFT's records are indexed by the whole 48-bit number they
// were found under: two records whose numbers differ above bit 32 keep a
// place each (the leftover group holds records of any numbers).
TEST(EarlierMftGroups, RecordsKeyedByTheirWhole48BitNumber) {
    auto high = Record(5);
    high[0x2A] = 0x01;
    platform::ImageBytes bytes(3 * 1024, 0);
    std::memcpy(bytes.data(), Record(5).data(), 1024);
    std::memcpy(bytes.data() + 1024, high.data(), 1024);
    MftImage image(std::move(bytes));
    MftRecordIndex index;
    index.ReadHeaders(image, 1024);
    EXPECT_EQ(index.PositionOf(5, image.size(), 1024), std::optional<uint64_t>(0));
    EXPECT_EQ(index.PositionOf((uint64_t{1} << 32) + 5, image.size(), 1024), std::optional<uint64_t>(1024));
    EXPECT_EQ(index.NumberAt(image, 1024, 1024), (uint64_t{1} << 32) + 5);
}

TEST(ClusterBitmap, CountedInClustersOfAnotherSize) {
    // 16 clusters of 4 KiB; clusters 1 and 9 in use.
    const ClusterBitmap bitmap(std::vector<unsigned char>{0x02, 0x02});
    const ClusterBitmap large = bitmap.InClustersOf(4096, 16384);
    EXPECT_EQ(large.ClusterCount(), 8u);  // 4 of 16 KiB, in whole bytes of bits
    EXPECT_EQ(large.CountInUse(0, 4), 2u);  // clusters 0 (holds 4 KiB cluster 1) and 2 (holds 9)
    EXPECT_EQ(large.CountInUse(1, 1), 0u);
    const ClusterBitmap small = bitmap.InClustersOf(4096, 1024);
    EXPECT_EQ(small.CountInUse(4, 4), 4u);
    EXPECT_EQ(small.CountInUse(0, 4), 0u);
}

}  // namespace
}  // namespace vantrel
