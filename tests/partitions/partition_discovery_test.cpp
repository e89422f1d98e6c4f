/*
 * Checks which partitions are found on a drive and how the list of them is stored and read back.
 * The discovery tests build sparse images from hand-made partition tables and boot sectors, run
 * FindPartitions over them and compare type, start and size in the order listed. They cover single
 * tables, chains of extended tables with loops and stray links, and several drives at once. The
 * drive list tests pass entries through an INI document, in memory or on disk, and check
 * numbering, defaults and large sector numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "partitions/drive_list.h"
#include "partitions/partition_discovery.h"
#include "support/boot_sector_builder.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// One slot of a partition table, counted in sectors. In the first table start is a place on the
// drive; in an extended table it is an offset, and what it counts from depends on whether the slot
// is a partition or a link.
struct Entry {
    uint8_t type;
    uint32_t start;
    uint32_t count;
};

// A 512-byte partition table sector with up to four entries.
std::vector<unsigned char> Table(std::initializer_list<Entry> entries) {
    std::vector<unsigned char> sector(512, 0);
    int k = 0;
    for (const Entry& e : entries) {
        // Slots are 16 bytes long from offset 446, so the fourth ends at 510, just before the 0x55
        // 0xAA mark. A fifth entry would run over the mark and past the sector; callers must pass
        // four at most.
        unsigned char* p = sector.data() + 446 + 16 * k++;
        p[4] = e.type;
        for (int i = 0; i < 4; ++i) {
            // Start and count are stored lowest byte first: a start of 63 becomes 3F 00 00 00.
            p[8 + i] = static_cast<unsigned char>(e.start >> (8 * i));
            p[12 + i] = static_cast<unsigned char>(e.count >> (8 * i));
        }
    }
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

// One GiB in sectors of 512 bytes, not in bytes: 2097152 * 512 = 2^30.
constexpr uint32_t kGiB = 2097152;

// An NTFS boot sector for a partition of count sectors: its volume ends one
// sector before the partition does, where its backup lies.
std::vector<unsigned char> NtfsBoot(uint64_t count) { return test::NtfsBootSectorBytes({512, 8, count - 1, 4, 2, -10}); }

// Drive builds an image and returns its path; List maps such paths to drives 0, 1 and so on, in
// the order given, and returns what FindPartitions makes of them.
class DiscoveryTest : public ::testing::Test {
protected:
    // A sparse drive image with sectors (tables, boot sectors) at the given sector numbers.
    std::string Drive(const std::string& name, std::initializer_list<std::pair<uint32_t, std::vector<unsigned char>>> tables) {
        // Every image claims 64 GiB, or 134217728 sectors, but only the sectors written hold data.
        // Tables placed 40 or 60 GiB into the drive are thus within reach, while larger sector
        // numbers lie past its end.
        test::SparseImage image(dir_.File(name), 64ull << 30);
        for (const auto& [sector, bytes] : tables) image.Write(uint64_t{sector} * 512, bytes.data(), bytes.size());
        return image.Path();
    }
    std::vector<PartitionEntry> List(std::initializer_list<std::string> drives) {
        platform::DriveMap map;
        int n = 0;
        for (const auto& d : drives) map.Assign(n++, d);
        SectorAccess disks(std::move(map));
        return FindPartitions(disks);
    }
    test::TempDir dir_;
};

TEST_F(DiscoveryTest, NtfsEntryInTheMasterBootRecord) {
    auto list = List({Drive("a", {{0, Table({{0x07, 63, 156296385}})}})});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Drive, 0);
    EXPECT_EQ(list[0].Type, "NTFS");
    // 156296385 / 2097152 is about 74.5, and the size is rounded down. The partition is larger
    // than the image, yet Sectors keeps the count from the table.
    EXPECT_EQ(list[0].SizeGiB, 74u);
    EXPECT_EQ(list[0].StartSector, 63u);
    EXPECT_EQ(list[0].Sectors, 156296385u);
}

// An NTFS boot sector that fits the partition, at its start or in its last sector, gets it listed
// whatever its type byte. Without one, type 0x07 is enough only from 5 GiB up, which is 10485760
// sectors; one sector less is left out. A boot sector of another file system on type 0x07 rules
// the partition out whatever its size.
TEST_F(DiscoveryTest, WhatCountsAsNtfs) {
    std::vector<unsigned char> exfat(512, 0), fat(512, 0);
    std::memcpy(exfat.data() + 3, "EXFAT   ", 8);
    std::memcpy(fat.data() + 0x36, "FAT16   ", 8);
    // Gives both sectors the jump byte and the end mark, so that they pass for boot sectors and
    // differ from NTFS by their file system name.
    for (auto* s : {&exfat, &fat}) (*s)[0] = 0xEB, (*s)[510] = 0x55, (*s)[511] = 0xAA;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, std::vector<unsigned char>>> sectors;
        size_t listed;
    } cases[] = {
        {"NTFS boot sector in a small partition of another type", {{0, Table({{0x83, 2048, 204800}})}, {2048, NtfsBoot(204800)}}, 1},
        {"only the backup at the partition's end", {{0, Table({{0x07, 2048, 204800}})}, {2048 + 204799, NtfsBoot(204800)}}, 1},
        {"NTFS type, 5 GiB, both boot sectors damaged", {{0, Table({{0x07, 63, 10485760}})}}, 1},
        {"NTFS type, under 5 GiB, both damaged", {{0, Table({{0x07, 63, 10485759}})}}, 0},
        {"exFAT on the NTFS type", {{0, Table({{0x07, 2048, 20 * kGiB}})}, {2048, exfat}}, 0},
        {"FAT on the NTFS type", {{0, Table({{0x07, 2048, 20 * kGiB}})}, {2048, fat}}, 0},
        {"another type without a boot sector", {{0, Table({{0x83, 2048, 20 * kGiB}})}}, 0},
        {"a volume larger than its partition", {{0, Table({{0x83, 2048, 204800}})}, {2048, NtfsBoot(409600)}}, 0},
    };
    for (const auto& c : cases) {
        // The case's index names its image, w0, w1 and so on, so no case sees the sectors of
        // another.
        test::SparseImage image(dir_.File(std::string("w") + std::to_string(&c - cases)), 64ull << 30);
        for (const auto& [sector, bytes] : c.sectors) image.Write(uint64_t{sector} * 512, bytes.data(), bytes.size());
        auto list = List({image.Path()});
        EXPECT_EQ(list.size(), c.listed) << c.what;
        // Type tells what was found, not what the table says: the partition with type byte 0x83 is
        // listed as NTFS too.
        for (const auto& e : list) EXPECT_EQ(e.Type, "NTFS") << c.what;
    }
}

// No boot sectors are written here, so a slot is listed for its type 0x07 and a size of at least 5
// GiB alone. The slots expected in the list have 6 GiB or more, which leaves the handling of the
// other slots as the only thing that decides the result.
TEST_F(DiscoveryTest, TableRules) {
    struct Case {
        const char* what;
        std::vector<unsigned char> mbr;
        std::vector<uint64_t> starts;  // listed, in order
    } cases[] = {
        {"an empty first slot: the entries after it count", Table({{0x00, 0, 0}, {0x07, 63, 20 * kGiB}}), {63}},
        {"counts of 2^31 sectors and more are sizes, not negative numbers",
         Table({{0x07, 63, 0x80000000u}, {0x07, 0x80000100u, 20 * kGiB}}), {63, 0x80000100u}},
        {"a slot of count 0 is empty; the table goes on", Table({{0x07, 63, 0}, {0x07, 64, 20 * kGiB}}), {64}},
        {"protective 0xEE without a GPT lists nothing", Table({{0xEE, 1, 0xFFFFFFFFu}}), {}},
        {"unknown type passed over, table goes on", Table({{0x42, 63, 20 * kGiB}, {0x07, 100, 6 * kGiB}}), {100}},
        {"a slot of start 0 is empty; the table goes on", Table({{0x07, 0, 20 * kGiB}, {0x07, 100, 6 * kGiB}}), {100}},
    };
    for (const auto& c : cases) {
        auto list = List({Drive(std::string("d") + std::to_string(&c - cases), {{0, c.mbr}})});
        std::vector<uint64_t> starts;
        for (const auto& e : list) starts.push_back(e.StartSector);
        EXPECT_EQ(starts, c.starts) << c.what;
    }
}

TEST_F(DiscoveryTest, SecondPrimaryKeepsItsStart) {
    auto list = List({Drive("a", {{0, Table({{0x07, 63, 20 * kGiB}, {0x0B, 41945715, 6 * kGiB}})},
                                  {41945715, NtfsBoot(6 * kGiB)}})});
    ASSERT_EQ(list.size(), 2u);
    // The second slot has type 0x0B and is listed because of the NTFS boot sector at its start,
    // which is found only if the start is taken from the table unchanged.
    EXPECT_EQ(list[1].StartSector, 41945715u);
    EXPECT_EQ(list[1].Type, "NTFS");
}

// A logical partition's start counts from the table that holds it, but a link counts from the
// start of the extended partition, E. The second table's link of 20 GiB therefore leads to 40 + 20
// = 60 GiB; counted from that table, at 50 GiB, it would lead to 70 GiB, past the end of the
// drive.
TEST_F(DiscoveryTest, ExtendedChainWithTwoLogicalPartitions) {
    const uint32_t E = 40 * kGiB, L2 = 10 * kGiB, L3 = 20 * kGiB;
    auto list = List({Drive("a", {{0, Table({{0x05, E, 100u * 1000 * 1000}})},
                                  {E, Table({{0x07, 63, 6 * kGiB}, {0x05, L2, 8 * kGiB}})},
                                  {E + L2, Table({{0x83, 63, 7 * kGiB}, {0x05, L3, 8 * kGiB}})},
                                  {E + L2 + 63, NtfsBoot(7 * kGiB)},
                                  {E + L3, Table({{0x0C, 63, 9 * kGiB}})},
                                  {E + L3 + 63, NtfsBoot(9 * kGiB)}})});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].StartSector, E + 63u);
    EXPECT_EQ(list[1].StartSector, E + L2 + 63u);
    EXPECT_EQ(list[2].StartSector, E + L3 + 63u);  // the third table was read at E + L3
    EXPECT_EQ(list[2].Table, "MBR");
}

// Links count from E, so the link A in the table at E + A points to that table itself. In the
// second drive the walk goes E, E + A, E + B and back to E + A. Each table may give its partitions
// once, and the walk must end when it meets a table again.
TEST_F(DiscoveryTest, ChainsThatLoopEnd) {
    const uint32_t E = 40 * kGiB, A = 8 * kGiB, B = 12 * kGiB;
    // A table whose link leads back to itself.
    auto self = List({Drive("self", {{0, Table({{0x05, E, 100u * 1000 * 1000}})},
                                     {E, Table({{0x07, 63, 6 * kGiB}, {0x05, A, 8 * kGiB}})},
                                     {E + A, Table({{0x07, 63, 6 * kGiB}, {0x05, A, 8 * kGiB}})}})});
    EXPECT_EQ(self.size(), 2u);
    // Two tables linking to each other.
    auto cycle = List({Drive("cycle", {{0, Table({{0x05, E, 100u * 1000 * 1000}})},
                                       {E, Table({{0x07, 63, 6 * kGiB}, {0x05, A, 8 * kGiB}})},
                                       {E + A, Table({{0x07, 63, 6 * kGiB}, {0x05, B, 8 * kGiB}})},
                                       {E + B, Table({{0x07, 63, 7 * kGiB}, {0x05, A, 8 * kGiB}})}})});
    ASSERT_EQ(cycle.size(), 3u);
    // 7 GiB is the size used only in the table at E + B, so the last table before the loop closes
    // was read as well.
    EXPECT_EQ(cycle[2].SizeGiB, 7u);
}

TEST_F(DiscoveryTest, LinkPastTheEndOfTheDriveEndsTheWalk) {
    const uint32_t E = 40 * kGiB;
    auto list = List({Drive("a", {{0, Table({{0x05, E, 100u * 1000 * 1000}})},
                                  {E, Table({{0x07, 63, 6 * kGiB}, {0x05, 0x7FFFFFF0, 8 * kGiB}})}})});
    // The link leads to sector 83886080 + 2147483632 = 2231369712, far past the drive's 134217728.
    // The partition listed before it stays in the result.
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(DiscoveryTest, FirstOfTwoLinksIsFollowed) {
    const uint32_t E = 40 * kGiB;
    auto list = List({Drive("a", {{0, Table({{0x05, E, 100u * 1000 * 1000}})},
                                  {E, Table({{0x05, 10 * kGiB, 8 * kGiB}, {0x05, 20 * kGiB, 8 * kGiB}})},
                                  {E + 10 * kGiB, Table({{0x07, 63, 6 * kGiB}})},
                                  {E + 20 * kGiB, Table({{0x07, 63, 7 * kGiB}})}})});
    ASSERT_EQ(list.size(), 1u);
    // The sizes tell the branches apart: 6 GiB lies behind the first link, 7 GiB behind the
    // second.
    EXPECT_EQ(list[0].SizeGiB, 6u);
}

TEST_F(DiscoveryTest, TwoDrivesNumberOn) {
    auto d0 = Drive("a", {{0, Table({{0x07, 63, 20 * kGiB}, {0x07, 50000000, 6 * kGiB}})}});
    auto d1 = Drive("b", {{0, Table({{0x07, 2048, 7 * kGiB}})}});
    platform::DriveMap map;
    map.Assign(0, d0);
    map.Assign(1, d1);
    // A drive whose image does not exist adds no entry and does not spoil those of the other
    // drives.
    map.Assign(2, dir_.File("absent.img"));
    SectorAccess disks(std::move(map));
    util::IniDocument doc;
    WriteDriveList(FindPartitions(disks), doc);
    // Sections are numbered through all drives from 1: two partitions of drive 0, then the one of
    // drive 1 as section 3.
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(doc.ReadString("3", "Size", ""), "7");
    EXPECT_EQ(doc.ReadString("3", "SectorCount", ""), std::to_string(7 * kGiB - 1));
    SelectedPartition s = ReadPartitionEntry(doc, "3").Selection();
    EXPECT_EQ(s.Drive, "1");
    EXPECT_EQ(s.Geometry.FirstSector, 2048u);
    EXPECT_EQ(s.Geometry.SectorCount, 7 * kGiB);  // the list keeps the count minus one; the partition is whole
    // 14680064 sectors at 8 to a cluster give 1835008 clusters. The stored count, one less, would
    // lose the last cluster if it were used as it stands.
    EXPECT_EQ(s.Geometry.ClusterCount(), 7 * kGiB / 8);
}

// Start and count both exceed 2^32: 3000 GiB at 2^21 sectors each are 6291456000 sectors. Cut to
// 32 bits at any step, they would not compare equal after the round trip.
TEST(DriveListFile, SectorNumbersPastThirtyTwoBitsReadBack) {
    PartitionEntry big;
    big.Drive = 2;
    big.Type = "NTFS";
    big.SizeGiB = 3000;
    big.StartSector = (uint64_t{1} << 32) + 2048;
    big.Sectors = uint64_t{3000} << 21;
    util::IniDocument doc;
    WriteDriveList({big}, doc);
    PartitionEntry back = ReadPartitionEntry(doc, "1");
    EXPECT_EQ(back.StartSector, big.StartSector);
    EXPECT_EQ(back.Sectors, big.Sectors);
    EXPECT_EQ(back.SizeGiB, 3000u);
    EXPECT_EQ(back.Selection().Drive, "2");
}

TEST(DriveListFile, WrittenFileReadsBackAndOldOneIsReplaced) {
    test::TempDir dir;
    std::string path = dir.File("Drives.txt");
    // The old file has a section 7 that is not written again, so a single entry read back at the
    // end shows that nothing of it survived.
    test::WriteWholeFile(path, "[1]\nDrive=3\n[7]\nDrive=1\n");
    DriveListFile file(path);
    EXPECT_TRUE(file.Document().SectionNames().empty());  // the old file was deleted
    file.Document().WriteString("1", "Drive", "0");
    file.Document().WriteString("1", "Type", "NTFS");
    // The entries are loaded from the path afterwards, so the document has to be flushed first.
    ASSERT_TRUE(file.Flush());
    auto back = ReadPartitionEntries(util::IniDocument::Load(path));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Type, "NTFS");
    EXPECT_EQ(back[0].SizeGiB, 0u);  // defaults for missing keys
}

TEST(DriveListFile, SelectingAMissingSectionGivesDefaults) {
    util::IniDocument doc;
    // Section 4 holds nothing but this one key, so every other value read from it must be a
    // default.
    doc.WriteString("4", "StartSector", "-5");
    SelectedPartition s = ReadPartitionEntry(doc, "4").Selection();
    EXPECT_EQ(s.Drive, "0");
    EXPECT_EQ(s.Geometry.FirstSector, 0u);  // a negative number is no sector
    // Without a stored sector count the partition is empty, not one sector long, although the file
    // keeps counts minus one.
    EXPECT_EQ(s.Geometry.ClusterCount(), 0u);
    EXPECT_EQ(ReadPartitionEntry(doc, "4").Type, "Unknown");
}

}  // namespace
}  // namespace vantrel
