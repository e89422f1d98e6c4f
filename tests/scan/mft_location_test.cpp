#include <gtest/gtest.h>

#include <cstring>

#include "frontend/scan_texts.h"
#include "scan/deleted_file_scan.h"
#include "scan/mft_location.h"
#include "support/boot_sector_builder.h"
#include "support/record_builder.h"
#include "support/recording_events.h"

namespace vantrel {
namespace {

using test::RecordBuilder;

// A volume in memory with 4 KiB clusters and 1 KiB records whose MFT lies in
// two pieces: cluster 10 (records 0 to 3) and clusters 30 and 31 (records 4
// to 11). The second piece is described in record 2, an extension record that
// record 0's attribute list points to. The mirror's copy of record 0 lies at
// cluster 20.
class SplitMftTest : public ::testing::Test {
protected:
    static constexpr uint32_t kCluster = 4096;
    static constexpr uint64_t kClusters = 40;

    SplitMftTest() : disk_(std::make_shared<std::vector<unsigned char>>(kClusters * kCluster, 0)) {
        Put(0, test::NtfsBootSectorBytes({512, 8, kClusters * 8 - 1, 10, 20, -10}));
        auto record0 = RecordZero().OnDisk();
        PutRecord(10, 0, record0);
        PutRecord(20, 0, record0);
        PutSecondPieceAt(30);
    }

    // Record 2 describing the second piece at cluster lcn, and the files in
    // it: records 5 (deleted) and 9 (in use).
    void PutSecondPieceAt(uint8_t lcn) {
        PutRecord(10, 2, RecordBuilder(2, 0x01).BaseRecord(0).NonResidentData(0, {0x11, 0x02, lcn, 0x00}, 1).End().OnDisk());
        PutRecord(lcn, 1, RecordBuilder(5, 0x00).StandardInformation(7).FileName(5, u"gone.txt").ResidentData({1, 2, 3}).End().OnDisk());
        PutRecord(lcn + 1, 1, RecordBuilder(9, 0x01).StandardInformation(7).FileName(5, u"kept.txt").ResidentData({4}).End().OnDisk());
    }

    static RecordBuilder RecordZero() {
        RecordBuilder r(0, 0x01);
        r.FileName(5, u"$MFT")
            .AttributeList({{0x30, 0, 0}, {0x80, 0, 0}, {0x80, 1, 2}})
            .NonResidentData(3 * kCluster, {0x11, 0x01, 0x0A, 0x00});
        r.End();
        return r;
    }

    void Put(uint64_t byte, const std::vector<unsigned char>& bytes) {
        std::memcpy(disk_->data() + byte, bytes.data(), bytes.size());
    }
    void PutRecord(uint64_t cluster, uint64_t index, const std::vector<unsigned char>& record) {
        Put(cluster * kCluster + index * 1024, record);
    }

    SelectedPartition Partition() const { return SelectedPartition{"0", PartitionGeometry{0, kClusters * 8, 512, kCluster, 1024}}; }

    std::optional<MftLocation> Locate() {
        platform::DriveMap map;
        map.AssignMemory(0, disk_);
        SectorAccess disks(std::move(map));
        PartitionReader reader(disks, Partition());
        auto boot = ParseNtfsBootSector(disk_->data(), 512);
        return boot ? LocateMft(reader, *boot) : std::nullopt;
    }

    // The whole scan of the volume, all files or deleted files alone.
    ScanOutcome Scan(bool showAllFiles, ScanSession& session, ScanEvents* events = nullptr) {
        platform::DriveMap map;
        map.AssignMemory(0, disk_);
        SectorAccess disks(std::move(map));
        ScanEvents silent;
        DeletedFileScan scan(disks, events ? *events : silent);
        ScanOptions options;
        options.ShowAllFiles = showAllFiles;
        return scan.Run(OpenNtfsVolume(disks, Partition()), options, session);
    }

    static std::vector<std::pair<int64_t, uint64_t>> Runs(const MftLocation& m) {
        std::vector<std::pair<int64_t, uint64_t>> out;
        for (const DataRun& r : m.Runs) out.emplace_back(r.Lcn, r.Length);
        return out;
    }

    std::shared_ptr<std::vector<unsigned char>> disk_;
};

TEST_F(SplitMftTest, PiecesInExtensionRecordsAreJoinedInVcnOrder) {
    auto m = Locate();
    ASSERT_TRUE(m);
    EXPECT_EQ(Runs(*m), (std::vector<std::pair<int64_t, uint64_t>>{{10, 1}, {30, 2}}));
    EXPECT_EQ(m->Bytes, 3u * kCluster);
    EXPECT_FALSE(m->FromMirror);
    EXPECT_FALSE(m->Incomplete);
}

TEST_F(SplitMftTest, DamagedRecordZeroIsReadFromTheMirror) {
    (*disk_)[10 * kCluster + 510] ^= 0xFF;  // the first block's check value no longer matches
    auto m = Locate();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->FromMirror);
    EXPECT_EQ(m->Bytes, 3u * kCluster);
    // Both damaged: the volume cannot tell where its MFT is.
    (*disk_)[20 * kCluster + 510] ^= 0xFF;
    EXPECT_FALSE(Locate());
}

TEST_F(SplitMftTest, ExtensionRecordOfAnotherFileIsNotTaken) {
    PutRecord(10, 2, RecordBuilder(2, 0x01).BaseRecord(7).NonResidentData(0, {0x11, 0x02, 0x1E, 0x00}, 1).End().OnDisk());
    auto m = Locate();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->Incomplete);
    EXPECT_EQ(Runs(*m), (std::vector<std::pair<int64_t, uint64_t>>{{10, 1}}));
    EXPECT_EQ(m->Bytes, 1u * kCluster);  // known only so far
    // The scan says so, and the words for it come from the language file.
    ScanSession session;
    test::RecordingEvents events;
    EXPECT_FALSE(Scan(true, session, &events).MftComplete);
    EXPECT_FALSE(events.mft.Complete);
    EXPECT_EQ(events.mft.Records, 4u);
    EXPECT_EQ(MftRecordsText(LanguageFile(), events.mft), "4 records, incomplete");
}

TEST_F(SplitMftTest, RecordZeroThatIsNotTheMftsOwnIsRefused) {
    // A record whose data does not begin where the boot sector says the MFT begins.
    auto stranger = RecordBuilder(0, 0x01).FileName(5, u"$MFT").NonResidentData(kCluster, {0x11, 0x01, 0x0B, 0x00}).End().OnDisk();
    PutRecord(10, 0, stranger);
    PutRecord(20, 0, stranger);
    EXPECT_FALSE(Locate());
}

TEST_F(SplitMftTest, ScanFindsTheFilesOfTheSecondPiece) {
    ScanSession session;
    ScanOutcome outcome = Scan(true, session);
    EXPECT_EQ(outcome.Mft, MftFound::ThroughBootSector);
    EXPECT_EQ(outcome.MftRecords, 12u);
    EXPECT_EQ(session.Image.size(), 13u * 1024);  // the MFT once, and the spare record
    ASSERT_EQ(session.Results.FolderPaths().size(), 1u);
    const auto& files = session.Results.Files(session.Results.FolderPaths()[0]);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Name, "gone.txt");
    EXPECT_EQ(files[0].RecordPosition, 5u * 1024);  // record n lies at n times the record size
    EXPECT_EQ(files[1].Name, "kept.txt");
}

TEST(VolumeByteOf, FollowsTheRuns) {
    RunList runs{{10, 2, false}, {0, 3, true}, {50, 1, false}};
    PartitionGeometry g;
    g.BytesPerCluster = 4096;
    EXPECT_EQ(VolumeByteOf(runs, 0, g), 40960u);
    EXPECT_EQ(VolumeByteOf(runs, 4096 + 100, g), 11u * 4096 + 100);
    EXPECT_FALSE(VolumeByteOf(runs, 3 * 4096, g));  // sparse
    EXPECT_EQ(VolumeByteOf(runs, 5 * 4096, g), 50u * 4096);
    EXPECT_FALSE(VolumeByteOf(runs, 6 * 4096, g));  // past the runs
    // A cluster number whose byte would overflow is no byte on the volume.
    const RunList far{{std::numeric_limits<int64_t>::max() / 2, 4, false}};
    EXPECT_FALSE(VolumeByteOf(far, 0, g));
}

// Deleted files alone: the scan keeps only the records its results need
// when the pieces lie on the disk in the MFT's order, and holds the MFT whole
// when the second piece lies before the first; it finds the same file.
TEST_F(SplitMftTest, DeletedFilesAloneAreFoundWhereverTheSecondPieceLies) {
    for (const uint8_t lcn : {uint8_t{30}, uint8_t{4}}) {
        std::fill(disk_->begin() + 30 * kCluster, disk_->end(), 0);
        PutSecondPieceAt(lcn);
        ScanSession session;
        ScanOutcome outcome = Scan(false, session);
        EXPECT_EQ(outcome.MftRecords, 12u) << int{lcn};
        EXPECT_EQ(session.Image.IsCompact(), lcn == 30) << int{lcn};
        ASSERT_EQ(session.Results.FolderPaths().size(), 1u) << int{lcn};
        const auto& files = session.Results.Files(session.Results.FolderPaths()[0]);
        ASSERT_EQ(files.size(), 1u) << int{lcn};
        EXPECT_EQ(files[0].Name, "gone.txt");
        EXPECT_EQ(files[0].Size, 3);
        EXPECT_EQ(files[0].RecordPosition, 5u * 1024);
    }
}

}  // namespace
}  // namespace vantrel
