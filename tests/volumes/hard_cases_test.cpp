// The scan and the restore on the sample disk maker's hard cases, written by
// libntfs-3g the way a volume in use comes to hold them: files whose records
// fill an $ATTRIBUTE_LIST and extension records, compressed files, files whose
// clusters other files took, a folder record given to another folder, set
// times, an empty file. Judged by the maker's manifest and The Sleuth Kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "scan/small_file.h"
#include "restore/restore_run.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"
#include "support/volume_scan.h"

namespace vantrel {
namespace {

const std::string kHard = "0\\Hard Cases\\";
const std::string kLost = "0\\Lost files\\";

std::string Image() { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/hard.img"; }

// 100-nanosecond units since 1601 of a Unix time.
int64_t FileTime(int64_t unixSeconds) { return (unixSeconds + 11644473600) * 10000000; }

class HardCasesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prompt_ = new test::ScriptedPrompt();
        scanned_ = new test::Scanned(test::Scan(Image(), *prompt_, true));
        for (const auto& e : test::ReadManifest(Image() + ".manifest.tsv")) manifest_[e.path] = e;
    }
    static void TearDownTestSuite() {
        delete scanned_;
        delete prompt_;
    }

    static const test::ManifestEntry& Made(const std::string& path) { return manifest_.at(path); }
    static const FoundFile* Listed(const std::string& section, const std::string& name) {
        return scanned_->session.Results.Find(section, name);
    }
    static std::string Istat(uint64_t record) {
        return test::CommandOutput("istat -o 2048 '" + Image() + "' " + std::to_string(record));
    }
    // Restores the file and answers its bytes.
    std::vector<unsigned char> Restored(const FoundFile& file, FileRestoreResult* result = nullptr) {
        FileRestoreResult r = RestoreFile(scanned_->session, *scanned_->disks, file, out_.Path().string(), file.Name,
                                          "fallback", nullptr);
        if (result) *result = r;
        EXPECT_EQ(r.Status, RestoreStatus::Restored) << file.Name;
        return test::ReadWholeFile(r.WrittenPath);
    }
    // The restored bytes are the bytes the maker wrote, and the bytes The
    // Sleuth Kit reads (or begin with them, where it reads only part).
    void ExpectWhole(const FoundFile& file, const test::ManifestEntry& made, bool sleuthKitReadsAll = true) {
        FileRestoreResult result;
        const std::vector<unsigned char> bytes = Restored(file, &result);
        EXPECT_EQ(bytes.size(), made.size) << made.path;
        EXPECT_EQ(test::Fnv1a64(bytes), made.fnv) << made.path;
        const std::vector<unsigned char> sleuthKit = test::SleuthKitContent(Image(), made.record);
        if (sleuthKitReadsAll) {
            EXPECT_TRUE(bytes == sleuthKit) << made.path;
        } else {
            ASSERT_LT(sleuthKit.size(), bytes.size()) << made.path;
            EXPECT_TRUE(std::equal(sleuthKit.begin(), sleuthKit.end(), bytes.begin())) << made.path;
        }
        EXPECT_FALSE(result.Incomplete) << made.path;
        EXPECT_EQ(result.UnreadableRuns, 0) << made.path;
    }

    static inline test::ScriptedPrompt* prompt_ = nullptr;
    static inline test::Scanned* scanned_ = nullptr;
    static inline std::map<std::string, test::ManifestEntry> manifest_;
    test::TempDir out_;
};

TEST_F(HardCasesTest, FilesInSeveralRecordsAreListedOnceAndRestoredWhole) {
    const auto& gone = Made("Hard Cases/Spread/spread deleted.mp4");
    const auto& kept = Made("Hard Cases/Spread/spread kept.mp4");
    // The volume is what this test is about: both files keep their data in
    // extension records through an attribute list.
    for (const auto* made : {&gone, &kept}) ASSERT_NE(Istat(made->record).find("$ATTRIBUTE_LIST"), std::string::npos);

    const FoundFile* keptFile = Listed(kHard + "Spread\\", "spread kept.mp4");
    ASSERT_NE(keptFile, nullptr);  // named through its extension record, in a folder that has one too
    EXPECT_FALSE(keptFile->Deleted);
    ExpectWhole(*keptFile, kept);

    // Deleting, the Linux driver clears the extension record that held the
    // name, and drops the last piece from the attribute list (The Sleuth Kit
    // reads the file only so far); the piece's record still names the file,
    // and the data comes back whole, under the record's number.
    const FoundFile* goneFile = Listed(kLost, "File " + std::to_string(gone.record));
    ASSERT_NE(goneFile, nullptr);
    EXPECT_TRUE(goneFile->Deleted);
    EXPECT_EQ(goneFile->Size, static_cast<int64_t>(gone.size));
    ExpectWhole(*goneFile, gone, false);

    // No extension record is listed as a file of its own.
    const uint32_t recordSize = scanned_->session.ScannedPartition.Geometry.BytesPerRecord;
    size_t listed = 0;
    for (const auto& section : scanned_->session.Results.FolderPaths())
        for (const FoundFile& file : scanned_->session.Results.Files(section)) {
            EXPECT_EQ(ReadRecordHeader(scanned_->session.Image.RecordBytes(file.RecordPosition)).BaseReference, 0u) << file.Name;
            EXPECT_EQ(file.RecordPosition % recordSize, 0u);
            ++listed;
        }
    EXPECT_GT(listed, 4000u);
}

TEST_F(HardCasesTest, CompressedFilesComeBackDecompressed) {
    ASSERT_NE(Istat(Made("Hard Cases/Compressed/compressible.txt").record).find("Compressed"), std::string::npos);
    for (const char* name : {"compressible.txt", "incompressible.jpg", "with zeros.log", "kept compressed.txt"}) {
        const auto& made = Made(std::string("Hard Cases/Compressed/") + name);
        const FoundFile* file = Listed(kHard + "Compressed\\", name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->Deleted, made.deleted) << name;
        ExpectWhole(*file, made);
        // The scan's own reading of a small file goes through the same reader of a file's data.
        PartitionReader reader(*scanned_->disks, scanned_->session.PartitionOf(*file));
        const std::optional<std::vector<unsigned char>> small =
            ReadSmallFile(scanned_->session.RecordsOf(*file), file->RecordPosition, &reader, 64u << 20);
        ASSERT_TRUE(small) << name;
        EXPECT_EQ(*small, Restored(*file)) << name;
        EXPECT_FALSE(ReadSmallFile(scanned_->session.RecordsOf(*file), file->RecordPosition, &reader, small->size() - 1))
            << name << ": larger than asked for";
    }
}

// The clusters of a deleted file given to newer files: the share left is
// told, and a restore of it counts as damaged (its bytes are the newer file's).
TEST_F(HardCasesTest, OverwrittenFilesSayHowMuchIsLeft) {
    const struct {
        const char* name;
        bool deleted;
        int percent;
    } cases[] = {
        {"overwritten.doc", true, 0},
        {"partly overwritten.doc", true, 50},
        {"newcomer.doc", false, 100},
        {"second newcomer.doc", false, 100},
        {"dated.txt", true, 100},
    };
    for (const auto& c : cases) {
        const FoundFile* file = Listed(kHard, c.name);
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(file->Deleted, c.deleted) << c.name;
        EXPECT_EQ(file->RecoverablePercent, c.percent) << c.name;
    }
    const FoundFile* overwritten = Listed(kHard, "overwritten.doc");
    EXPECT_EQ(Restored(*overwritten), test::SleuthKitContent(Image(), Made("Hard Cases/newcomer.doc").record));

    class Silent final : public RestoreProgress {
        bool KeepGoing() override { return true; }
    } silent;
    const RestoreTally tally =
        RestoreFiles(scanned_->session, *scanned_->disks, RestoreRequest{out_.File("a")},
                     {RestoreItem{overwritten, kHard, ScanResults::kNoFolder, 0},
                      RestoreItem{Listed(kHard, "partly overwritten.doc"), kHard, ScanResults::kNoFolder, 1},
                      RestoreItem{Listed(kHard, "dated.txt"), kHard, ScanResults::kNoFolder, 2}},
                     silent);
    EXPECT_EQ(tally.Restored, 3);
    EXPECT_EQ(tally.Damaged, 2);
}

// A folder whose record now holds another folder is no longer the folder of
// the files deleted from it; a folder deleted with its files still is.
TEST_F(HardCasesTest, LostFoldersAndFoldersDeletedWithTheirFiles) {
    ASSERT_EQ(Made("Hard Cases/New Folder").record, Made("Hard Cases/Old Folder").record);
    EXPECT_NE(Listed(kLost, "orphan.txt"), nullptr);
    EXPECT_TRUE(scanned_->session.Results.Files(kHard + "New Folder\\").empty());
    const FoundFile* together = Listed(kHard + "Gone Folder\\", "together.txt");
    ASSERT_NE(together, nullptr);
    ExpectWhole(*together, Made("Hard Cases/Gone Folder/together.txt"));
}

TEST_F(HardCasesTest, TimesAndEmptyFiles) {
    const FoundFile* dated = Listed(kHard, "dated.txt");
    ASSERT_NE(dated, nullptr);
    EXPECT_EQ(dated->Times.Created, FileTime(981173106));   // 2001-02-03T04:05:06Z
    EXPECT_EQ(dated->Times.Modified, FileTime(1015218367));  // 2002-03-04T05:06:07Z
    EXPECT_EQ(dated->Times.Accessed, FileTime(1049522828));  // 2003-04-05T06:07:08Z
    FileRestoreResult result;
    Restored(*dated, &result);
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(result.WrittenPath));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(), 1015218367);

    const FoundFile* empty = Listed(kHard, "empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(Restored(*empty).empty());
    EXPECT_TRUE(std::filesystem::exists(out_.File("empty.txt")));
}

// The command line tells the same: how much is left, and deleted or not.
TEST_F(HardCasesTest, CommandLineTellsRecoverableAndDeleted) {
    test::TempDir work;
    const test::CliRun json = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Image() + "' scan 1 --all-files --json", work);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"name\": \"overwritten.doc\", \"size\": 16384, \"date\": "), std::string::npos);
    auto fieldsOf = [&json](const std::string& name) {
        const size_t at = json.out.find("\"name\": \"" + name + "\"");
        return at == std::string::npos ? std::string() : json.out.substr(at, json.out.find('}', at) - at);
    };
    EXPECT_NE(fieldsOf("overwritten.doc").find("\"recoverable_percent\": 0, \"deleted\": true"), std::string::npos);
    EXPECT_NE(fieldsOf("newcomer.doc").find("\"recoverable_percent\": 100, \"deleted\": false"), std::string::npos);
    const test::CliRun table = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Image() + "' scan 1 --all-files", work);
    EXPECT_NE(table.out.find("\tpartly overwritten.doc\t32768\t"), std::string::npos);
    const size_t line = table.out.find("\tpartly overwritten.doc\t");
    const std::string row = table.out.substr(line, table.out.find('\n', line) - line);
    // Its recoverable share, deleted, no place in the Recycle Bin, and no
    // deleted file named as having taken its clusters (a file in use took them).
    EXPECT_EQ(row.substr(row.size() - std::string("\t50\tdeleted\t\t\t").size()), "\t50\tdeleted\t\t\t");
}

}  // namespace
}  // namespace vantrel
