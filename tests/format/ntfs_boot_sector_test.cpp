/*
 * Checks how an NTFS boot sector is decoded, and whether the volume it describes fits its
 * partition. The tests fill a BootSectorFields, have the builder turn it into bytes and parse
 * those, so a case differs from a good sector in the fields it names. Parsing gives a value or
 * nothing; the fit against a PartitionGeometry is a separate, later step that needs a parsed
 * sector.
 */
#include <gtest/gtest.h>

#include "format/ntfs_boot_sector.h"
#include "support/boot_sector_builder.h"

namespace vantrel {
namespace {

using test::BootSectorFields;
using test::NtfsBootSectorBytes;

std::optional<NtfsBootSector> Parse(const BootSectorFields& f) {
    auto bytes = NtfsBootSectorBytes(f);
    return ParseNtfsBootSector(bytes.data(), bytes.size());
}

// Sectors per cluster is a plain count up to 128; larger bytes are negative powers, so 0xF8 means
// 2^8 = 256 sectors, or 131072 bytes. The record size works alike: -10 means 2^10 = 1024 bytes,
// while a positive 1 means one cluster.
TEST(NtfsBootSector, SizesAsTheFieldsEncodeThem) {
    struct Case {
        const char* what;
        BootSectorFields fields;
        uint32_t cluster, record;
    } cases[] = {
        {"4 KiB clusters, 1 KiB records", {}, 4096, 1024},
        {"512-byte clusters", {512, 1, 20000000, 16, 8, -10}, 512, 1024},
        {"64 KiB clusters", {512, 128, 20000000, 4, 2, -10}, 65536, 1024},
        {"128 KiB clusters: 2^(256-0xF8) sectors", {512, 0xF8, 20000000, 4, 2, -10}, 131072, 1024},
        {"2 MiB clusters: 2^(256-0xF4) sectors", {512, 0xF4, 20000000, 4, 2, -10}, 2u << 20, 1024},
        {"4096-byte sectors, 4 KiB records", {4096, 1, 2000000, 4, 2, -12}, 4096, 4096},
        {"record size as a count of clusters", {512, 2, 2000000, 4, 2, 1}, 1024, 1024},
    };
    for (const auto& c : cases) {
        auto b = Parse(c.fields);
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(b->BytesPerCluster, c.cluster) << c.what;
        EXPECT_EQ(b->BytesPerRecord, c.record) << c.what;
        EXPECT_EQ(b->MftCluster, c.fields.mftCluster) << c.what;
        EXPECT_EQ(b->TotalSectors, c.fields.totalSectors) << c.what;
    }
}

// Several cases sit right at a limit: 0xF3 gives 2^13 sectors, or 4 MiB, one step above the
// largest size accepted above. 2000000 sectors of 8 per cluster make clusters 0 to 249999, so
// 250000 is the first one outside.
TEST(NtfsBootSector, AnyFieldOutOfBoundsMeansNoBootSector) {
    struct Case {
        const char* what;
        BootSectorFields fields;
    } cases[] = {
        {"bytes per sector not a power of two", {1000, 8, 2000000, 4, 2, -10}},
        {"bytes per sector above 4096", {8192, 1, 2000000, 4, 2, -10}},
        {"no sectors per cluster", {512, 0, 2000000, 4, 2, -10}},
        {"sectors per cluster not a power of two", {512, 6, 2000000, 4, 2, -10}},
        {"clusters of 4 MiB", {512, 0xF3, 2000000, 4, 2, -10}},
        {"2^127 sectors per cluster", {512, 0x81, 2000000, 4, 2, -10}},
        {"record size count 0", {512, 8, 2000000, 4, 2, 0}},
        {"records of 256 bytes", {512, 8, 2000000, 4, 2, -8}},
        {"record of three clusters", {512, 8, 2000000, 4, 2, 3}},
        {"no sectors", {512, 8, 0, 4, 2, -10}},
        {"MFT past the volume", {512, 8, 2000000, 250000, 2, -10}},
        {"MFT at cluster 0", {512, 8, 2000000, 0, 2, -10}},
        {"mirror past the volume", {512, 8, 2000000, 4, 250000, -10}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Parse(c.fields)) << c.what;

    auto exfat = NtfsBootSectorBytes();
    std::memcpy(exfat.data() + 3, "EXFAT   ", 8);
    EXPECT_FALSE(ParseNtfsBootSector(exfat.data(), exfat.size()));
    auto unsigned_ = NtfsBootSectorBytes();
    unsigned_[511] = 0;
    EXPECT_FALSE(ParseNtfsBootSector(unsigned_.data(), unsigned_.size()));
    EXPECT_FALSE(ParseNtfsBootSector(exfat.data(), 100));
}

TEST(NtfsBootSector, VolumeMustFitThePartition) {
    auto b = *Parse({512, 8, 2000000, 4, 2, -10});
    // The partition holds the volume and, in its last sector, the backup boot sector.
    PartitionGeometry exact{2048, 2000001, 512, 4096, 1024};
    EXPECT_TRUE(VolumeFitsPartition(b, exact));
    PartitionGeometry small{2048, 2000000, 512, 4096, 1024};
    EXPECT_FALSE(VolumeFitsPartition(b, small));
    // Clusters a 4096-byte-sector drive cannot address.
    auto tiny = *Parse({512, 1, 2000000, 4, 2, -10});
    PartitionGeometry fourK{256, 250000, 4096, 4096, 1024};
    EXPECT_FALSE(VolumeFitsPartition(tiny, fourK));
    // The volume counts in 4096-byte sectors and the drive in 512-byte ones: 250000 of the former
    // are 2000000 of the latter.
    PartitionGeometry taken = WithVolumeSizes(exact, *Parse({4096, 16, 250000, 4, 2, -12}));
    EXPECT_EQ(taken.BytesPerCluster, 65536u);
    EXPECT_EQ(taken.BytesPerRecord, 4096u);
    EXPECT_EQ(taken.BytesPerSector, 512u);  // the drive's own, which addresses it
    EXPECT_EQ(taken.FirstSector, 2048u);
    EXPECT_EQ(taken.SectorCount, 2000000u);  // the volume's, without the partition's last sector
}

}  // namespace
}  // namespace vantrel
