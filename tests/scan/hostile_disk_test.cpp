// Damaged and crafted disks: every one ends in order with what could be read,
// nothing is written outside the restore folder, and no file comes out longer
// than its partition.
#include <gtest/gtest.h>

#include <filesystem>

#include "scan/deleted_file_scan.h"
#include "restore/file_restore.h"
#include "restore/restore_names.h"
#include "support/record_builder.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using test::RecordBuilder;

constexpr uint32_t kStart = 2048;          // partition start sector
constexpr int32_t kClusters = 32000;       // 125 MiB: probes every 16 clusters
constexpr uint32_t kMftCluster = 4;
constexpr uint32_t kMftRecords = 256;      // clusters 4..67

// A disk image whose partition holds an MFT of filler records (in use, no
// name) with crafted records put over some of them.
class HostileDisk {
public:
    HostileDisk(const std::string& path, uint64_t size = (uint64_t{kStart} * 512) + uint64_t{kClusters} * 4096)
        : image_(path, size) {
        for (uint32_t n = 0; n < kMftRecords; ++n) Put(n, RecordBuilder(n, 1).StandardInformation(1).End().OnDisk());
        Put(5, RecordBuilder(5, 3).StandardInformation(1).FileName(5, u".").IndexRoot().End().OnDisk());
    }
    void Put(uint32_t record, const std::vector<unsigned char>& bytes) {
        image_.Write(Offset(record), bytes.data(), bytes.size());
    }
    void PutRaw(uint64_t partitionOffset, const std::vector<unsigned char>& bytes) {
        image_.Write(uint64_t{kStart} * 512 + partitionOffset, bytes.data(), bytes.size());
    }
    static uint64_t Offset(uint32_t record) { return uint64_t{kStart} * 512 + uint64_t{kMftCluster} * 4096 + uint64_t{record} * 1024; }
    const std::string& Path() const { return image_.Path(); }

private:
    test::SparseImage image_;
};

struct Outcome {
    ScanOutcome scan;
    ScanSession session;
    size_t restored = 0;
};

class HostileDiskTest : public ::testing::Test {
protected:
    Outcome ScanAndRestoreAll(const std::string& image) {
        Outcome out;
        platform::DriveMap map;
        map.Assign(0, image);
        SectorAccess disks(std::move(map));
        ScanEvents events;
        DeletedFileScan scan(disks, events);
        ScanOptions options;
        options.ShowAllFiles = false;
        SelectedPartition selection{"0", PartitionGeometry{kStart, uint64_t{kClusters} * 8, 512, 4096, 1024}};
        out.scan = scan.Run(OpenNtfsVolume(disks, selection), options, out.session);
        std::filesystem::create_directories(restore_);
        int row = 0;
        for (const auto& section : out.session.Results.FolderPaths())
            for (const FoundFile& file : out.session.Results.Files(section)) {
                auto result = RestoreFile(out.session, disks, file, restore_.string(), file.Name,
                                          FallbackFileName(row++), nullptr);
                if (result.Status == RestoreStatus::Restored) ++out.restored;
            }
        // Nothing outside the restore folder, nothing longer than the partition.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Path())) {
            if (!entry.is_regular_file()) continue;
            auto path = entry.path();
            bool inRestore = path.parent_path() == restore_;
            EXPECT_TRUE(inRestore || path.extension() == ".img") << path;
            if (inRestore) {
                EXPECT_LE(entry.file_size(), uint64_t{kClusters} * 4096) << path;
            }
        }
        return out;
    }

    test::TempDir dir_;
    std::filesystem::path restore_ = dir_.Path() / "restored";
};

TEST_F(HostileDiskTest, SaneFileAmongCraftedRecords) {
    HostileDisk disk(dir_.File("disk.img"));
    std::vector<unsigned char> content(5000, 'v');
    disk.PutRaw(uint64_t{500} * 4096, content);
    // A good deleted file: one run of 2 clusters at 500.
    // A one-byte length of 2 and a two-byte offset 0x01F4 = 500.
    disk.Put(40, RecordBuilder(40, 0).StandardInformation(7).FileName(5, u"good.txt").NonResidentData(5000, {0x21, 0x02, 0xF4, 0x01, 0x00}).End().OnDisk());

    // Attribute lengths of 0 and 0xFFFF, a first attribute past the record.
    auto zero = RecordBuilder(41, 0).StandardInformation(1).FileName(5, u"zero.txt").ResidentData({1}).End().OnDisk();
    zero[0x38 + 4] = 0, zero[0x38 + 5] = 0;
    disk.Put(41, zero);
    auto huge = RecordBuilder(42, 0).StandardInformation(1).FileName(5, u"huge.txt").ResidentData({1}).End().OnDisk();
    huge[0x38 + 4] = 0xFF, huge[0x38 + 5] = 0xFF;
    disk.Put(42, huge);
    auto past = RecordBuilder(43, 0).FileName(5, u"past.txt").ResidentData({1}).End().OnDisk();
    past[0x14] = 0xF0, past[0x15] = 0x03;
    disk.Put(43, past);
    // Update sequence arrays outside the record.
    for (auto [record, offset, count] : {std::tuple{44u, 0x3FFu, 3u}, {45u, 0xFFFFu, 0xFFFFu}, {46u, 0x30u, 0xFFFFu}}) {
        auto r = RecordBuilder(record, 0).StandardInformation(1).FileName(5, u"usa.txt").ResidentData({2, 3}).End().OnDisk();
        r[4] = offset & 0xFF, r[5] = offset >> 8, r[6] = count & 0xFF, r[7] = count >> 8;
        disk.Put(record, r);
    }
    // A run list that never ends, LCNs past the disk, a size of 2^62 with a sparse run of 2^31-1 clusters.
    std::vector<unsigned char> endless(300, 0x11);
    disk.Put(47, RecordBuilder(47, 0).FileName(5, u"endless.bin").NonResidentData(1 << 20, endless).End().OnDisk());
    disk.Put(48, RecordBuilder(48, 0).FileName(5, u"far.bin").NonResidentData(8192, {0x41, 0x02, 0x00, 0x00, 0x00, 0x70, 0x00}).End().OnDisk());
    disk.Put(49, RecordBuilder(49, 0).FileName(5, u"sparse.bin").NonResidentData(int64_t{1} << 62, {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}).End().OnDisk());
    // A resident value that runs past the record.
    auto spill = RecordBuilder(50, 0).FileName(5, u"spill.txt").ResidentData({1, 2, 3}).End().OnDisk();
    AttributeSpots spots;
    ASSERT_TRUE(WalkAttributes(spill.data(), 1024, spots, [] { return true; }));
    spill[spots.Data + 0x10] = 0xFF, spill[spots.Data + 0x11] = 0x7F;
    disk.Put(50, spill);

    Outcome out = ScanAndRestoreAll(disk.Path());
    EXPECT_FALSE(out.scan.Stopped);
    auto good = test::ReadWholeFile((restore_ / "good.txt").string());
    EXPECT_EQ(good, std::vector<unsigned char>(content.begin(), content.end()));
    EXPECT_GE(out.restored, 3u);
}

TEST_F(HostileDiskTest, FolderChainThatLoopsAndHostileNames) {
    HostileDisk disk(dir_.File("disk.img"));
    disk.Put(60, RecordBuilder(60, 2).FileName(61, u"loopA").IndexRoot().End().OnDisk());
    disk.Put(61, RecordBuilder(61, 2).FileName(60, u"loopB").IndexRoot().End().OnDisk());
    disk.Put(62, RecordBuilder(62, 0).FileName(60, u"in the loop.txt").ResidentData({'l'}).End().OnDisk());
    // Folder names and file names that try to leave the restore folder.
    disk.Put(63, RecordBuilder(63, 2).FileName(5, u"..").IndexRoot().End().OnDisk());
    disk.Put(64, RecordBuilder(64, 0).FileName(63, u"../../escape.txt").ResidentData({'e'}).End().OnDisk());
    disk.Put(65, RecordBuilder(65, 0).FileName(5, u"..\\..\\escape2.txt").ResidentData({'e'}).End().OnDisk());
    disk.Put(66, RecordBuilder(66, 0).FileName(5, u"..").ResidentData({'e'}).End().OnDisk());
    // 255 UTF-16 units with unpaired surrogates and separators.
    std::u16string wild;
    for (int i = 0; i < 255; ++i) wild += (i % 3 == 0) ? u'\xD800' : (i % 3 == 1) ? u'/' : u'\xDC00';
    disk.Put(67, RecordBuilder(67, 0).FileName(5, wild).ResidentData({'w'}).End().OnDisk());

    Outcome out = ScanAndRestoreAll(disk.Path());
    // The loop ends at 11 lookups.
    bool loopSeen = false;
    for (const auto& section : out.session.Results.FolderPaths())
        if (section.find("loopA") != std::string::npos) {
            loopSeen = true;
            EXPECT_LT(section.size(), 300u);
        }
    EXPECT_TRUE(loopSeen);
    EXPECT_EQ(out.restored, 5u);
    EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "escape.txt"));
}

TEST_F(HostileDiskTest, TruncatedImageAndZeroedMft) {
    // The image ends in the middle of the MFT: the rest reads as failed reads.
    HostileDisk disk(dir_.File("short.img"), HostileDisk::Offset(100));
    disk.Put(20, RecordBuilder(20, 0).FileName(5, u"early.txt").ResidentData({'x'}).End().OnDisk());
    Outcome out = ScanAndRestoreAll(disk.Path());
    EXPECT_EQ(out.restored, 1u);
    std::filesystem::remove_all(restore_);

    // An MFT whose middle is zeros.
    HostileDisk zeroed(dir_.File("zeroed.img"));
    zeroed.Put(20, RecordBuilder(20, 0).FileName(5, u"before.txt").ResidentData({'b'}).End().OnDisk());
    zeroed.Put(200, RecordBuilder(200, 0).FileName(5, u"after.txt").ResidentData({'a'}).End().OnDisk());
    zeroed.PutRaw(uint64_t{kMftCluster} * 4096 + 64 * 1024, std::vector<unsigned char>(64 * 1024, 0));
    Outcome second = ScanAndRestoreAll(zeroed.Path());
    EXPECT_EQ(second.restored, 2u);
}

}  // namespace
}  // namespace vantrel
