// What a restore promises on real folders: nothing written outside the
// restore folder, nothing written over, every found file and folder kept
// apart, and every outcome counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "restore/restore_names.h"
#include "restore/restore_run.h"
#include "support/record_builder.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vantrel {
namespace {

using test::RecordBuilder;
namespace fs = std::filesystem;

class Counting final : public RestoreProgress {
public:
    bool KeepGoing() override { return true; }
    void FolderRenamed(const std::string& section, const FolderRename& rename) override {
        folders[section] = rename.WrittenPath;
    }
    std::map<std::string, std::string> folders;  // renamed found folder: where it went
};

// Found files of hand-made results, each a record holding its own bytes (its
// name), restored from an in-memory disk.
class RestoreTargetTest : public ::testing::Test {
protected:
    RestoreTargetTest() {
        platform::DriveMap map;
        map.AssignMemory(0, std::make_shared<std::vector<unsigned char>>(1 << 20));
        disks_ = std::make_unique<SectorAccess>(std::move(map));
        session_.ScannedPartition = SelectedPartition{"0", PartitionGeometry{0, 2048, 512, 4096, 1024}};
        session_.Results.Start("0");
    }

    // A folder of the found results under parent.
    size_t Folder(size_t parent, const std::string& name) {
        return session_.Results.FolderIn(parent, FolderKey{FolderKind::Record, 100 + nextKey_++}, name);
    }
    // A found file whose bytes are its contents text; answers its place.
    void File(size_t folder, const std::string& name, const std::string& contents) {
        records_.push_back(RecordBuilder()
                               .FileName(5, u"x")
                               .ResidentData(std::vector<unsigned char>(contents.begin(), contents.end()))
                               .End()
                               .OnDisk());
        session_.Results.Add(folder, FoundFile{name, (records_.size() - 1) * 1024, static_cast<int64_t>(contents.size()), {}});
        session_.Image = test::ImageOf(records_);
    }

    // Restores every found file, keeping its folders.
    RestoreTally RestoreAll(Counting& progress) {
        std::vector<RestoreItem> items;
        const ScanResults& r = session_.Results;
        for (size_t folder : r.FoldersWithFiles())
            for (size_t k = 0; k < r.Folder(folder).Files.size(); ++k)
                items.push_back(RestoreItem{&r.Folder(folder).Files[k], r.PathOf(folder), folder, static_cast<int>(k)});
        return RestoreFiles(session_, *disks_, RestoreRequest{out_.Path().string()}, items, progress);
    }

    // Every regular file under the restore folder, by its path there, with its contents.
    std::map<std::string, std::string> Written() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(out_.Path()))
            if (e.is_regular_file() && !e.is_symlink()) {
                const auto bytes = test::ReadWholeFile(platform::Utf8Path(e.path()));
                std::string path = platform::Utf8Path(fs::relative(e.path(), out_.Path()));
                std::replace(path.begin(), path.end(), '\\', '/');
                out[path] = std::string(bytes.begin(), bytes.end());
            }
        return out;
    }

    std::unique_ptr<SectorAccess> disks_;
    ScanSession session_;
    std::vector<std::vector<unsigned char>> records_;
    uint64_t nextKey_ = 0;
    test::TempDir out_;
};

// Two deleted folders of one name under one parent ("New folder" deleted
// twice) stay two folders, and their files of one name both come back.
TEST_F(RestoreTargetTest, TwoFoundFoldersOfOneNameStayApart) {
    const size_t first = Folder(ScanResults::kDriveFolder, "New folder");
    const size_t second = Folder(ScanResults::kDriveFolder, "New folder");
    File(first, "notes.txt", "first");
    File(second, "notes.txt", "second");
    Counting progress;
    const RestoreTally tally = RestoreAll(progress);
    EXPECT_EQ(tally.Restored, 2);
    EXPECT_EQ(tally.RenamedFolders, 1);
    EXPECT_EQ(Written(), (std::map<std::string, std::string>{{"0/New folder/notes.txt", "first"},
                                                            {"0/New folder (2)/notes.txt", "second"}}));
    ASSERT_EQ(progress.folders.size(), 1u);
    const std::filesystem::path renamed = platform::NativePath(progress.folders.begin()->second);
    EXPECT_EQ(platform::Utf8Path(renamed.filename()), "New folder (2)");
    EXPECT_EQ(platform::Utf8Path(renamed.parent_path().filename()), "0");
}

// Names that become one name on the target by the spelling of names Windows
// forbids are all kept.
TEST_F(RestoreTargetTest, NamesWhoseSafeFormsMeetAreAllKept) {
    const size_t docs = Folder(ScanResults::kDriveFolder, "Docs");
    const char* names[] = {"a:b", "a%3Ab", "CON", "%43ON", "x.", "x%2E"};
    for (const char* name : names) File(docs, name, name);
    Counting progress;
    const RestoreTally tally = RestoreAll(progress);
    EXPECT_EQ(tally.Restored, 6);
    const auto written = Written();
    ASSERT_EQ(written.size(), 6u);
    std::set<std::string> contents;
    for (const auto& [path, text] : written) contents.insert(text);
    EXPECT_EQ(contents.size(), 6u);  // each found file's bytes, once
    EXPECT_EQ(written.at("0/Docs/a%3Ab"), "a:b");
    EXPECT_EQ(written.at("0/Docs/a%3Ab (2)"), "a%3Ab");
    EXPECT_EQ(written.at("0/Docs/x%2E (2)"), "x%2E");
    EXPECT_EQ(tally.Renamed, 6);
}

#ifndef _WIN32
// A name longer than the target holds (300 CJK characters: 900 bytes, over
// ext4's 255) is shortened, its files kept and counted. (Not under Wine: over
// a Linux file system it cuts a name of 255 UTF-16 units to 255 bytes without
// a word, and the standard library reads no path past 260 characters there.)
TEST_F(RestoreTargetTest, NameTooLongForTheTargetIsShortened) {
    std::string longName;
    for (int i = 0; i < 300; ++i) longName += "\xE6\x96\x87";  // 文
    const size_t folder = Folder(ScanResults::kDriveFolder, longName);
    File(folder, "one.txt", "1");
    File(folder, longName + ".txt", "2");
    Counting progress;
    const RestoreTally tally = RestoreAll(progress);
    EXPECT_EQ(tally.Restored, 2);
    EXPECT_EQ(tally.NotRestored, 0);
    EXPECT_EQ(tally.RenamedFolders, 1);
    const auto written = Written();
    ASSERT_EQ(written.size(), 2u);
    for (const auto& [path, text] : written) {
        const fs::path p = platform::NativePath(path);
        for (const auto& part : p) EXPECT_LE(platform::OutputFolder::NameLength(platform::Utf8Path(part)), 255u) << path;
        if (text == "2") {
            EXPECT_EQ(platform::Utf8Path(p.extension()), ".txt") << path;
        }
    }
}
#endif

// A second restore into the same folder adds its files beside the first's.
TEST_F(RestoreTargetTest, SecondRestoreIntoTheSameFolderKeepsBoth) {
    const size_t docs = Folder(ScanResults::kDriveFolder, "Docs");
    for (int i = 0; i < 3; ++i) File(docs, "f" + std::to_string(i) + ".bin", std::to_string(i));
    Counting progress;
    EXPECT_TRUE(RestoreAll(progress).AllWhole());
    const RestoreTally again = RestoreAll(progress);
    EXPECT_EQ(again.Restored, 3);
    EXPECT_EQ(again.Renamed, 3);
    EXPECT_EQ(Written().size(), 6u);
    EXPECT_EQ(Written().at("0/Docs/f1 (2).bin"), "1");
}

#ifndef _WIN32
// Whatever stands at a place the restore writes to (a link to a folder
// outside, at any depth, a link to a file outside, a FIFO, a hard link, a
// file, a folder where the file goes) is never entered or opened: what would
// go there goes beside it under the next free name.
TEST_F(RestoreTargetTest, NothingInTheWayIsFollowedOrWrittenOver) {
    const size_t deep = Folder(Folder(ScanResults::kDriveFolder, "Docs"), "Deep");
    File(deep, "a.txt", "restored");
    struct Case {
        const char* what;
        const char* at;  // under the restore folder
        std::function<void(const std::string& at, const std::string& outside)> make;
        const char* expected;  // where the file goes
    } cases[] = {
        {"a link to a folder outside as the drive's folder", "0",
         [](auto& at, auto& outside) { fs::create_directory_symlink(outside, at); }, "0 (2)/Docs/Deep/a.txt"},
        {"a link to a folder outside deeper down", "0/Docs",
         [](auto& at, auto& outside) { fs::create_directories(fs::path(at).parent_path()), fs::create_directory_symlink(outside, at); },
         "0/Docs (2)/Deep/a.txt"},
        {"a link to a file outside as the file's name", "0/Docs/Deep/a.txt",
         [](auto& at, auto& outside) { fs::create_directories(fs::path(at).parent_path()), fs::create_symlink(outside + "/victim", at); },
         "0/Docs/Deep/a (2).txt"},
        {"a dangling link as the file's name", "0/Docs/Deep/a.txt",
         [](auto& at, auto& outside) { fs::create_directories(fs::path(at).parent_path()), fs::create_symlink(outside + "/new", at); },
         "0/Docs/Deep/a (2).txt"},
        {"a hard link to a file outside", "0/Docs/Deep/a.txt",
         [](auto& at, auto& outside) { fs::create_directories(fs::path(at).parent_path()), fs::create_hard_link(outside + "/victim", at); },
         "0/Docs/Deep/a (2).txt"},
        {"a FIFO", "0/Docs/Deep/a.txt",
         [](auto& at, auto&) { fs::create_directories(fs::path(at).parent_path()), ::mkfifo(at.c_str(), 0644); },
         "0/Docs/Deep/a (2).txt"},
        {"a file as a folder's name", "0/Docs",
         [](auto& at, auto&) { fs::create_directories(fs::path(at).parent_path()), test::WriteWholeFile(at, "mine"); },
         "0/Docs (2)/Deep/a.txt"},
        {"a folder as the file's name", "0/Docs/Deep/a.txt",
         [](auto& at, auto&) { fs::create_directories(at); }, "0/Docs/Deep/a (2).txt"},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(out_.Path())) fs::remove_all(e.path());
        test::TempDir outside;
        test::WriteWholeFile(outside.File("victim"), "keep");
        c.make(out_.File(c.at), outside.Path().string());
        Counting progress;
        const RestoreTally tally = RestoreAll(progress);
        EXPECT_EQ(tally.Restored, 1) << c.what;
        EXPECT_EQ(test::ReadWholeFile(out_.File(c.expected)), (std::vector<unsigned char>{'r', 'e', 's', 't', 'o', 'r', 'e', 'd'}))
            << c.what;
        EXPECT_EQ(test::ReadWholeFile(outside.File("victim")), (std::vector<unsigned char>{'k', 'e', 'e', 'p'})) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(outside.Path()), fs::directory_iterator()), 1) << c.what;
        struct stat st {};
        EXPECT_EQ(::lstat(out_.File(c.at).c_str(), &st), 0) << c.what;  // left as it was
    }
}
#endif

}  // namespace
}  // namespace vantrel
