// The engine on a real NTFS volume made by libntfs-3g, judged by the maker's
// manifest and by The Sleuth Kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "partitions/drive_list.h"
#include "partitions/partition_discovery.h"
#include "scan/deleted_file_scan.h"
#include "scan/file_data.h"
#include "restore/file_restore.h"
#include "support/recording_events.h"
#include "support/sample_volume.h"
#include "util/case_folding.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using test::RecordingEvents;

using test::ExpectedKey;
using test::ExpectedSection;

// The record numbers that the scan read into its MFT image.
std::set<uint64_t> RecordsInImage(const ScanSession& session) {
    std::set<uint64_t> out;
    const size_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    for (size_t p = 0; p + 2 * recordSize <= session.Image.size(); p += recordSize)
        if (const unsigned char* record = session.Image.RecordBytes(p); record && HasRecordSignature(record))
            out.insert(ReadRecordHeader(record).Number);
    return out;
}

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = test::SampleVolumePath();
        manifest_ = test::ReadManifest(image_ + ".manifest.tsv");
        platform::DriveMap map;
        map.Assign(0, image_);
        disks_ = std::make_unique<SectorAccess>(std::move(map));
        partitions_ = FindPartitions(*disks_);
        ASSERT_FALSE(partitions_.empty());
        selection_ = partitions_[0].Selection();
    }

    ScanOutcome Scan(ScanSession& session, bool showAll, const std::string& mask = "*.*",
                     RecordingEvents* frontEnd = nullptr) {
        ScanOptions options;
        options.ShowAllFiles = showAll;
        options.FileMask = mask;
        RecordingEvents own;
        DeletedFileScan scan(*disks_, frontEnd ? *frontEnd : own);
        return scan.Run(OpenNtfsVolume(*disks_, selection_), options, session);
    }

    std::string image_;
    std::vector<test::ManifestEntry> manifest_;
    std::unique_ptr<SectorAccess> disks_;
    std::vector<PartitionEntry> partitions_;
    SelectedPartition selection_;
};

TEST_F(VolumeTest, PartitionIsListed) {
    ASSERT_EQ(partitions_.size(), 1u);
    EXPECT_EQ(partitions_[0].Type, "NTFS");
    EXPECT_EQ(partitions_[0].StartSector, static_cast<uint64_t>(test::kSampleStartSector));
    EXPECT_GE(partitions_[0].SizeGiB, 5u);
}

TEST_F(VolumeTest, DeletedFilesAreListedWhereTheyLived) {
    ScanSession session;
    ScanOutcome outcome = Scan(session, false);
    EXPECT_FALSE(outcome.Stopped);
    auto sleuthKit = test::SleuthKitDeletedFiles(image_);

    std::set<uint64_t> read = RecordsInImage(session);
    std::map<std::string, uint64_t> firstOfKey;  // section + folded key -> lowest record
    size_t deletedFiles = 0, missing = 0;
    for (const auto& e : manifest_) {
        if (!e.deleted || e.kind == "dir") continue;
        if (!read.count(e.record)) {
            ++missing;
            continue;
        }
        ++deletedFiles;
        // The Sleuth Kit agrees that the file is deleted and where it lived.
        ASSERT_TRUE(sleuthKit.count(e.record)) << e.path;
        EXPECT_EQ(sleuthKit[e.record], e.path);
        std::string section = ExpectedSection(e.path), key = ExpectedKey(e.path);
        std::string folded = section + util::CaseFolding().Fold(key);
        if (firstOfKey.count(folded)) continue;  // another letter case of a name met first
        firstOfKey[folded] = e.record;
        const FoundFile* file = session.Results.Find(section, key);
        ASSERT_NE(file, nullptr) << e.path << " expected in " << section;
        EXPECT_EQ(file->Size, static_cast<int64_t>(e.size)) << e.path;
        EXPECT_GT(file->Times.Created, 0);
    }
    EXPECT_GT(deletedFiles, 300u);
    EXPECT_EQ(missing, 0u);  // the MFT is read whole, by its own run list
    // What stays in memory is what the results need: no record of a file in use,
    // and of each record kept, the bytes up to its end marker (about half of it).
    EXPECT_TRUE(session.Image.IsCompact());
    size_t inUseHeld = 0, inUse = 0;
    for (const auto& e : manifest_)
        if (!e.deleted && e.kind != "dir") ++inUse, inUseHeld += read.count(e.record);
    EXPECT_GT(inUse, 3000u);
    EXPECT_EQ(inUseHeld, 0u);
    const uint64_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    EXPECT_LT(session.Image.KeptBytes(), read.size() * recordSize * 3 / 4);
    // Nothing but deleted files is listed, and no file twice.
    EXPECT_EQ(session.Results.FileCount(), firstOfKey.size());
    // Every record without the in-use flag counts, free records formatted in advance included.
    EXPECT_GE(outcome.FoundCount, static_cast<int64_t>(sleuthKit.size()));
}

TEST_F(VolumeTest, RestoredContentIsTheOriginal) {
    ScanSession session;
    Scan(session, false);
    test::TempDir out;
    size_t checked = 0, againstSleuthKit = 0;
    for (const auto& e : manifest_) {
        if (!e.deleted || e.kind == "dir") continue;
        std::string section = ExpectedSection(e.path), key = ExpectedKey(e.path);
        const FoundFile* file = session.Results.Find(section, key);
        if (!file || ReadRecordHeader(session.Image.RecordBytes(file->RecordPosition)).Number != e.record)
            continue;  // the other letter case of a name
        auto result = RestoreFile(session, *disks_, *file, out.Path().string(), key, "File0", nullptr);
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << e.path;
        EXPECT_EQ(result.UnreadableRuns, 0);
        auto bytes = test::ReadWholeFile(result.WrittenPath);
        ASSERT_EQ(bytes.size(), e.size) << e.path;
        EXPECT_EQ(test::Fnv1a64(bytes), e.fnv) << e.path;
        if (checked++ % 25 == 0 || e.size > (100u << 20) || e.path.find("fragmented") != std::string::npos) {
            EXPECT_TRUE(bytes == test::SleuthKitContent(image_, e.record)) << e.path;
            ++againstSleuthKit;
        }
        std::filesystem::remove(result.WrittenPath);
    }
    EXPECT_GT(checked, 300u);
    EXPECT_GT(againstSleuthKit, 10u);
}

// The scan puts each record's fix-ups back once; reading the records after
// it (every file's data, as the restore reads it) changes no byte of them.
TEST_F(VolumeTest, ReadingTheImageChangesNothing) {
    ScanSession session;
    Scan(session, true);
    const uint64_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    std::vector<std::vector<unsigned char>> before;
    for (size_t folder : session.Results.FoldersWithFiles())
        for (const FoundFile& file : session.Results.Folder(folder).Files) {
            const unsigned char* record = session.Image.RecordBytes(file.RecordPosition);
            ASSERT_NE(record, nullptr) << file.Name;
            before.emplace_back(record, record + recordSize);
        }
    size_t decoded = 0, k = 0;
    for (size_t folder : session.Results.FoldersWithFiles())
        for (const FoundFile& file : session.Results.Folder(folder).Files) {
            FileData data;
            decoded += DecodeFileData(session.Records(), file.RecordPosition, nullptr, data, nullptr);
            const unsigned char* record = session.Image.RecordBytes(file.RecordPosition);
            EXPECT_TRUE(std::equal(before[k].begin(), before[k].end(), record)) << file.Name;
            ++k;
        }
    EXPECT_GT(decoded, 3000u);
}

// A scan of every file keeps no existing file's record: a restore reads it
// again from the disk, and the file comes back whole; the memory kept stays
// far below the MFT's size.
TEST_F(VolumeTest, AllFilesScanKeepsLittleOfExistingFiles) {
    ScanSession session;
    Scan(session, true);
    ASSERT_TRUE(session.Image.IsCompact());
    const uint64_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    size_t existing = 0, onDisk = 0;
    test::TempDir out;
    for (const auto& e : manifest_) {
        if (e.deleted || e.kind == "dir") continue;
        const FoundFile* file = session.Results.Find(ExpectedSection(e.path), ExpectedKey(e.path));
        if (!file) continue;
        const bool leftOnDisk = session.Image.LeftOnDisk(file->RecordPosition);
        if (ReadRecordHeader(session.Image.RecordBytes(file->RecordPosition)).Number != e.record) continue;
        ++existing;
        onDisk += leftOnDisk;
        if (existing % 10 != 0 && e.size < (1u << 20)) continue;  // a share of them, and every large one
        auto result = RestoreFile(session, *disks_, *file, out.Path().string(), "f", "g", nullptr);
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << e.path;
        EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(result.WrittenPath)), e.fnv) << e.path;
    }
    EXPECT_GT(existing, 3000u);
    EXPECT_GT(onDisk, existing * 9 / 10);
    // Some 4,000 existing files' records of 1 KiB: kept up to their end
    // markers, they would take over 40 % of the MFT; left on the disk, the
    // deleted files' and the folders' take under 15 %.
    EXPECT_LT(session.Image.KeptBytes(), session.Image.size() * 15 / 100);
    EXPECT_GT(session.Image.size(), 4000 * recordSize);
}

TEST_F(VolumeTest, AllFilesListsExistingFilesToo) {
    ScanSession session;
    Scan(session, true);
    std::set<uint64_t> read = RecordsInImage(session);
    size_t files = 0, missing = 0;
    std::set<std::string> keys;
    for (const auto& e : manifest_)
        if (e.kind != "dir" && read.count(e.record))
            keys.insert(ExpectedSection(e.path) + util::CaseFolding().Fold(ExpectedKey(e.path)));
    for (const auto& e : manifest_) {
        if (e.kind == "dir" || e.deleted) continue;
        if (!read.count(e.record)) {
            ++missing;
            continue;
        }
        ++files;
        EXPECT_NE(session.Results.Find(ExpectedSection(e.path), ExpectedKey(e.path)), nullptr) << e.path;
    }
    EXPECT_GT(files, 3000u);
    EXPECT_EQ(missing, 0u);  // the MFT is read whole, by its own run list
    EXPECT_EQ(session.Results.FileCount(), keys.size());
}

TEST_F(VolumeTest, MaskSelectsNames) {
    ScanSession session;
    Scan(session, false, " *.DOC ");
    ASSERT_GT(session.Results.FileCount(), 10u);
    for (const auto& section : session.Results.FolderPaths())
        for (const FoundFile& file : session.Results.Files(section))
            EXPECT_EQ(util::CaseFolding().Fold(file.Name.substr(file.Name.size() - 4)), ".DOC") << file.Name;
}

TEST_F(VolumeTest, MalformedMaskEndsTheScanInOrder) {
    ScanSession session;
    ScanOutcome outcome = Scan(session, false, "[abc");
    EXPECT_TRUE(outcome.MaskRejected);
    EXPECT_FALSE(outcome.MaskError.empty());
    EXPECT_EQ(outcome.FoundCount, 0);
    EXPECT_EQ(session.Results.FileCount(), 0u);
}

TEST_F(VolumeTest, StopInEachStep) {
    for (int step = 1; step <= 3; ++step) {
        ScanSession session;
        RecordingEvents frontEnd;
        frontEnd.PressAt(step, 2, RecordingEvents::Action::Stop);
        ScanOutcome outcome = Scan(session, false, "*.*", &frontEnd);
        EXPECT_TRUE(outcome.Stopped) << step;
        EXPECT_EQ(outcome.FoundCount, 0) << step;
        EXPECT_EQ(session.Results.FileCount(), 0u) << step;
        EXPECT_TRUE(frontEnd.ended) << step;
        EXPECT_EQ(frontEnd.steps.size(), static_cast<size_t>(step)) << step;
    }
    // In Step 4, after some records: what was stored stays.
    ScanSession full;
    Scan(full, false);
    ScanSession session;
    RecordingEvents frontEnd;
    frontEnd.PressAt(4, 200, RecordingEvents::Action::Stop);  // of some 450 deleted records
    ScanOutcome outcome = Scan(session, false, "*.*", &frontEnd);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_GT(outcome.FoundCount, 0);
    EXPECT_GT(session.Results.FileCount(), 0u);
    EXPECT_LT(session.Results.FileCount(), full.Results.FileCount());
}

TEST_F(VolumeTest, SkipInEachStep) {
    ScanSession full;
    Scan(full, false);
    struct Case {
        int step;
        bool nothingFound;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}};
    for (const auto& c : cases) {
        ScanSession session;
        RecordingEvents frontEnd;
        frontEnd.PressAt(c.step, c.step == 4 ? 200 : 1, RecordingEvents::Action::Skip);
        ScanOutcome outcome = Scan(session, false, "*.*", &frontEnd);
        EXPECT_FALSE(outcome.Stopped) << c.step;
        EXPECT_EQ(outcome.FoundCount == 0, c.nothingFound) << c.step;
        if (c.step == 3) {
            // Without folders every file lands in a "Folder <n>" section, or in the drive's root.
            EXPECT_EQ(session.Results.FileCount(), full.Results.FileCount());
            for (const auto& section : session.Results.FolderPaths())
                EXPECT_TRUE(section.rfind("0\\Folder ", 0) == 0 || section == "0\\") << section;
        }
        if (c.step == 4) {
            EXPECT_LT(session.Results.FileCount(), full.Results.FileCount());
        }
    }
}

TEST_F(VolumeTest, SecondScanSkippedInStepTwoListsNothingOfTheFirst) {
    ScanSession session;
    Scan(session, false);
    ASSERT_GT(session.Results.FileCount(), 0u);
    RecordingEvents frontEnd;
    frontEnd.PressAt(2, 1, RecordingEvents::Action::Skip);
    ScanOutcome outcome = Scan(session, false, "*.*", &frontEnd);
    EXPECT_EQ(outcome.FoundCount, 0);
    EXPECT_EQ(session.Results.FileCount(), 0u);
}

TEST_F(VolumeTest, ProgressRunsThroughTheFourSteps) {
    ScanSession session;
    RecordingEvents frontEnd;
    Scan(session, true, "*.*", &frontEnd);
    EXPECT_EQ(frontEnd.steps, (std::vector<ScanStep>{ScanStep::FindMft, ScanStep::ReadMft, ScanStep::FindFolders,
                                                     ScanStep::FindFiles}));
    EXPECT_TRUE(frontEnd.ended);
    EXPECT_EQ(frontEnd.mft.How, MftFound::ThroughBootSector);
    EXPECT_TRUE(frontEnd.mft.Complete);
    EXPECT_GT(frontEnd.mft.Records, 4000u);
    EXPECT_GE(frontEnd.lastPercent, 99);
    ASSERT_FALSE(frontEnd.foundCounts.empty());
    for (int64_t count : frontEnd.foundCounts) EXPECT_EQ(count % 100, 0);
}

}  // namespace
}  // namespace vantrel
