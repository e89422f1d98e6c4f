// The names folders' indexes keep of files no record describes: the entries
// left in the slack of a folder's index blocks, read through its index
// allocation wherever its records keep it. A large folder's allocation lies
// in records of its own, in pieces (its attribute list names them).
#include "carve/lost_file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/index_block_builder.h"
#include "support/record_builder.h"

namespace vantrel {
namespace {

constexpr uint32_t kCluster = 4096;

std::vector<std::string> NamesFound(const std::vector<std::vector<unsigned char>>& records,
                                    const std::vector<std::pair<uint64_t, std::vector<unsigned char>>>& blocks) {
    auto disk = std::make_shared<std::vector<unsigned char>>(64 * kCluster, 0);
    for (const auto& [lcn, block] : blocks) std::copy(block.begin(), block.end(), disk->begin() + static_cast<long>(lcn * kCluster));
    platform::DriveMap drives;
    drives.AssignMemory(0, disk);
    SectorAccess disks(std::move(drives));
    SelectedPartition partition;
    partition.Drive = "0";
    partition.Geometry.BytesPerSector = 512;
    partition.Geometry.BytesPerCluster = kCluster;
    partition.Geometry.BytesPerRecord = 1024;
    partition.Geometry.SectorCount = disk->size() / 512;
    PartitionReader reader(disks, partition);
    MftImage image = test::ImageOf(records);
    const MftRecordIndex inRecordOrder;
    std::vector<std::string> names;
    for (const LostFileName& name : FindLostFileNames(MftRecords{image, 1024, inRecordOrder}, reader, [] { return true; }))
        names.push_back(name.Name + " " + std::to_string(name.Size));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LostFileNames, AFoldersIndexIsReadWhereverItsRecordsKeepIt) {
    const auto kept = test::Entry(100, u"kept.txt", 10);
    const auto lost = test::Entry(101, u"lost photo.jpg", 12345);
    const auto other = test::Entry(102, u"second piece.png", 777);
    const std::vector<std::pair<uint64_t, std::vector<unsigned char>>> blocks = {
        {10, test::Block({kept}, lost)}, {20, test::Block({}, other)}};
    const std::vector<std::string> expected = {"lost photo.jpg 12345", "second piece.png 777"};
    std::vector<std::vector<unsigned char>> records(43, std::vector<unsigned char>(1024, 0));

    // A folder whose allocation lies in its own record, one piece.
    records[40] = test::RecordBuilder(40, 0x03).IndexRootI30(4096).IndexAllocationI30(2 * 4096, {0x11, 0x01, 0x0A, 0x11, 0x01, 0x0A, 0x00}).End().OnDisk();
    EXPECT_EQ(NamesFound(records, blocks), expected);

    // The same folder grown large: its allocation in two extension records, a piece each.
    records[40] = test::RecordBuilder(40, 0x03)
                      .AttributeList({{0x90, 0, 40}, {0xA0, 0, 41}, {0xA0, 1, 42}})
                      .IndexRootI30(4096)
                      .End()
                      .OnDisk();
    records[41] = test::RecordBuilder(41, 0x01).BaseRecord(40).IndexAllocationI30(2 * 4096, {0x11, 0x01, 0x0A, 0x00}).End().OnDisk();
    records[42] = test::RecordBuilder(42, 0x01).BaseRecord(40).IndexAllocationI30(0, {0x11, 0x01, 0x14, 0x00}, 1).End().OnDisk();
    EXPECT_EQ(NamesFound(records, blocks), expected);

    // Without the piece at VCN 0 nothing tells the blocks' bytes: nothing is read.
    records[41] = std::vector<unsigned char>(1024, 0);
    EXPECT_TRUE(NamesFound(records, blocks).empty());
}

}  // namespace
}  // namespace vantrel
