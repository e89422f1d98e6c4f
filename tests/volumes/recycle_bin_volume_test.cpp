// Files deleted the Windows way, on a volume made by libntfs-3g with Recycle
// Bins laid out as Windows leaves them (the sample disk maker's
// --recycle-bin): each file sent to a bin is listed under the folder and
// name its owner knew and restored whole; judged by the maker's manifest and
// by The Sleuth Kit, which lists the bins' own names.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "util/case_folding.h"
#include "restore/file_restore.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"
#include "support/volume_scan.h"

namespace vantrel {
namespace {

std::string Image() { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/recycled.img"; }

const std::string kBin = "$Recycle.Bin/S-1-5-21-1001/";

class RecycleBinVolumeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prompt_ = new test::ScriptedPrompt();
        deleted_ = new test::Scanned(test::Scan(Image(), *prompt_, false));
        all_ = new test::Scanned(test::Scan(Image(), *prompt_, true));
        for (const auto& e : test::ReadManifest(Image() + ".manifest.tsv")) manifest_[e.path] = e;
    }
    static void TearDownTestSuite() {
        delete deleted_;
        delete all_;
        delete prompt_;
    }

    // The file listed at folder/name, made by the maker as stored, restored
    // with the bytes it wrote; The Sleuth Kit finds it under its name in the bin.
    void ExpectRecycled(test::Scanned& scanned, const std::string& folder, const std::string& name,
                        const std::string& stored, const std::string& storedAs) {
        const FoundFile* file = scanned.session.Results.Find(folder, name);
        ASSERT_NE(file, nullptr) << folder << name;
        ASSERT_TRUE(file->Recycled) << name;
        EXPECT_EQ(file->Recycled->StoredAs, storedAs);
        const test::ManifestEntry& made = manifest_.at(stored);
        const FileRestoreResult result =
            RestoreFile(scanned.session, *scanned.disks, *file, out_.Path().string(), file->Name, "fallback", nullptr);
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << name;
        const std::vector<unsigned char> bytes = test::ReadWholeFile(result.WrittenPath);
        EXPECT_EQ(bytes.size(), made.size) << name;
        EXPECT_EQ(test::Fnv1a64(bytes), made.fnv) << name;
        EXPECT_TRUE(bytes == test::SleuthKitContent(Image(), made.record)) << name;
        if (made.deleted) {
            const std::map<uint64_t, std::string> sleuthKit = test::SleuthKitDeletedFiles(Image());
            ASSERT_TRUE(sleuthKit.count(made.record)) << stored;
            EXPECT_EQ(sleuthKit.at(made.record), stored);
        }
    }

    static inline test::ScriptedPrompt* prompt_ = nullptr;
    static inline test::Scanned* deleted_ = nullptr;
    static inline test::Scanned* all_ = nullptr;
    static inline std::map<std::string, test::ManifestEntry> manifest_;
    test::TempDir out_;
};

TEST_F(RecycleBinVolumeTest, EmptiedBinsGiveBackNamesAndFolders) {
    ExpectRecycled(*deleted_, "0\\Users\\Alice\\Documents\\", "Budget.xlsx", kBin + "$RBUDGET.xlsx", "$RBUDGET.xlsx");
    ExpectRecycled(*deleted_, "0\\Projects\\Plan\\", "a.txt", kBin + "$RPLAN/a.txt", "$RPLAN\\a.txt");
    ExpectRecycled(*deleted_, "0\\Projects\\Plan\\Sub\\", "b.txt", kBin + "$RPLAN/Sub/b.txt", "$RPLAN\\Sub\\b.txt");
    ExpectRecycled(*deleted_, "0\\Documents and Settings\\Bob\\", "letter.doc", "RECYCLER/S-1-5-21-1002/Dc1.doc",
                   "Dc1.doc");
    // Two deletions of one path: both kept, the later one nearer its name.
    ExpectRecycled(*deleted_, "0\\Users\\Alice\\Documents\\", "report (2).doc", kBin + "$RREPORT2.doc", "$RREPORT2.doc");
    ExpectRecycled(*deleted_, "0\\Users\\Alice\\Documents\\", "report (3).doc", kBin + "$RREPORT1.doc", "$RREPORT1.doc");
    // The index told another size: the file's own is kept, and said.
    const FoundFile* size = deleted_->session.Results.Find("0\\Users\\Alice\\", "size.txt");
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->Recycled->SizeMismatch);
    EXPECT_EQ(size->Size, 300);
}

TEST_F(RecycleBinVolumeTest, WhatCannotBeNamedKeepsItsOwnName) {
    const ScanResults& r = deleted_->session.Results;
    // A damaged index; the indexes themselves; a user's "$" file.
    const FoundFile* bad = r.Find("0\\$Recycle.Bin\\S-1-5-21-1001\\", "$RBAD.doc");
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Recycled);
    EXPECT_NE(r.Find("0\\$Recycle.Bin\\S-1-5-21-1001\\", "$IBUDGET.xlsx"), nullptr);
    EXPECT_NE(r.Find("0\\RECYCLER\\S-1-5-21-1002\\", "INFO2"), nullptr);
    EXPECT_NE(r.Find("0\\", "$money.xlsx"), nullptr);
    // Nothing is listed twice: the bins' data files are gone from the bins.
    EXPECT_EQ(r.Find("0\\$Recycle.Bin\\S-1-5-21-1001\\", "$RBUDGET.xlsx"), nullptr);
    EXPECT_FALSE(r.FindPath("0\\$Recycle.Bin\\S-1-5-21-1001\\$RPLAN\\"));
    // Every deleted file of the maker is listed once, under one name or another
    // (of two names that differ in letter case alone in one folder, one).
    std::set<std::string> deletedFiles;
    for (const auto& [path, e] : manifest_)
        if (e.deleted && e.kind != "dir") deletedFiles.insert(util::CaseFolding().Fold(path));
    EXPECT_EQ(r.FileCount(), deletedFiles.size());
}

TEST_F(RecycleBinVolumeTest, FilesStillInTheBinToo) {
    ExpectRecycled(*all_, "0\\Old Place\\", "notes.txt", kBin + "$RNOTES.txt", "$RNOTES.txt");
    EXPECT_FALSE(all_->session.Results.Find("0\\Old Place\\", "notes.txt")->Deleted);
}

TEST_F(RecycleBinVolumeTest, CommandLinePrintsWhereTheBinKeptAFile) {
    test::TempDir work;
    const test::CliRun table = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Image() + "' scan 1 --deleted-only", work);
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("0\\Users\\Alice\\Documents\\\tBudget.xlsx\t5000\t"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\tdeleted\t$RBUDGET.xlsx\t\t\n"), std::string::npos);
    const test::CliRun json =
        test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Image() + "' scan 1 --deleted-only --json --quiet", work);
    EXPECT_NE(json.out.find("\"recycle_bin\": {\"stored_as\": \"Dc1.doc\", \"deleted\": \"2024-01-17T21:20:00Z\", "
                            "\"original_path\": \"C:\\\\Documents and Settings\\\\Bob\\\\letter.doc\"}"),
              std::string::npos);
}

}  // namespace
}  // namespace vantrel
