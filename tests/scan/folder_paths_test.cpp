#include <gtest/gtest.h>

#include "scan/file_folders.h"
#include "scan/folder_paths.h"

namespace vantrel {
namespace {

uint64_t Reference(uint64_t record, uint16_t sequence) { return record | uint64_t{sequence} << 48; }

// The path text of the folder a file "f.txt" with this parent is stored in.
std::string Section(const FolderTable& t, uint64_t parent, const std::string& drive = "0") {
    ScanResults results;
    results.Start(drive);
    FileFolders folders(t, results);
    return results.PathOf(folders.FolderOf("f.txt", parent, false, [] { return true; }).value());
}

void AddFolder(FolderTable& t, int64_t record, uint64_t parent, std::string name, uint16_t sequence = 0,
               bool inUse = true) {
    t.Add(FolderTable::Entry{record, parent, std::move(name), sequence, inUse});
}

FolderTable StandardTable() {
    FolderTable t;
    AddFolder(t, 5, 5, ".");
    AddFolder(t, 64, 5, "Docs");
    AddFolder(t, 65, 64, "Sub");
    AddFolder(t, 70, 5, "2010");
    AddFolder(t, 71, 5, "0");
    AddFolder(t, 72, 71, "inner");
    return t;
}

TEST(BuildSectionName, Forms) {
    FolderTable t = StandardTable();
    EXPECT_EQ(Section(t, 5), "0\\");  // the root folder is the drive itself
    EXPECT_EQ(Section(t, 64), "0\\Docs\\");
    EXPECT_EQ(Section(t, 65), "0\\Docs\\Sub\\");
    EXPECT_EQ(Section(t, 70), "0\\2010\\");
    EXPECT_EQ(Section(t, 1234, "1"), "1\\Folder 1234\\");
    // A folder named like the drive keeps its place in the path.
    EXPECT_EQ(Section(t, 72), "0\\0\\inner\\");
}

TEST(BuildSectionName, MissingFolders) {
    FolderTable noRoot;
    AddFolder(noRoot, 64, 5, "Docs");
    EXPECT_EQ(Section(noRoot, 5), "0\\");  // the root needs no record of its own
    FolderTable noDocs;
    AddFolder(noDocs, 65, 64, "Sub");
    EXPECT_EQ(Section(noDocs, 65), "0\\Sub\\");
}

TEST(BuildSectionName, ElevenLevelsAtMost) {
    FolderTable t;
    AddFolder(t, 5, 5, ".");
    for (int level = 1; level <= 12; ++level) AddFolder(t, 100 + level, level == 1 ? 5 : 99 + level, "L" + std::to_string(level));
    std::string expected = "0\\";
    for (int level = 2; level <= 12; ++level) expected += "L" + std::to_string(level) + "\\";
    EXPECT_EQ(Section(t, 112), expected);
}

TEST(BuildSectionName, FolderThatIsItsOwnParent) {
    FolderTable t;
    AddFolder(t, 77, 77, "loop");
    std::string s = Section(t, 77);
    EXPECT_EQ(s, "0\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\");
    FolderTable longNames;
    AddFolder(longNames, 78, 78, std::string(100, 'n'));
    EXPECT_LT(Section(longNames, 78).size(), 400u);  // stops once 257 characters are reached
}

TEST(BuildSectionName, FirstEntryWinsAndStopEndsTheWalk) {
    FolderTable t;
    AddFolder(t, 64, 5, "First");
    AddFolder(t, 64, 5, "Second");
    EXPECT_EQ(Section(t, 64), "0\\First\\");
    EXPECT_FALSE(BuildFolderChain("f", 64, t, [] { return false; }));
}

// A folder record given to another folder since the file was written there
// no longer names the file's folder; a folder deleted with its files does.
TEST(BuildSectionName, LostFoldersBySequenceNumber) {
    FolderTable t;
    AddFolder(t, 80, Reference(5, 5), "Newcomer", 3, true);
    AddFolder(t, 81, Reference(5, 5), "Gone with its files", 3, false);
    AddFolder(t, 82, Reference(5, 5), "Reused and gone", 4, false);
    AddFolder(t, 83, Reference(80, 1), "Inner", 2, true);
    AddFolder(t, 84, Reference(81, 2), "Kept", 7, true);
    const struct {
        uint64_t parent;
        const char* section;
    } cases[] = {
        {Reference(80, 3), "0\\Newcomer\\"},             // the same folder
        {Reference(80, 2), "0\\Lost files\\"},           // the record holds another folder now
        {Reference(81, 2), "0\\Gone with its files\\"},  // freed once: deleted together
        {Reference(82, 2), "0\\Lost files\\"},           // freed, reused and freed again
        {Reference(83, 2), "0\\Lost files\\Inner\\"},    // an outer folder is lost
        {Reference(84, 7), "0\\Gone with its files\\Kept\\"},
        {Reference(80, 0), "0\\Newcomer\\"},             // no sequence number: no check
    };
    for (const auto& c : cases) EXPECT_EQ(Section(t, c.parent), c.section) << std::hex << c.parent;
}

// The files of $Extend and of its folders are the volume's own: not listed.
TEST(FileFolders, TheFilesOfExtendAreNotListed) {
    FolderTable t;
    AddFolder(t, 30, 11, "$RmMetadata");
    AddFolder(t, 31, 30, "$TxfLog");
    AddFolder(t, 40, 5, "$Recycle.Bin");
    ScanResults results;
    results.Start("0");
    FileFolders folders(t, results);
    for (uint64_t parent : {11, 30, 31})
        EXPECT_EQ(folders.FolderOf("$Tops", parent, false, nullptr), FileFolders::kNotListed) << parent;
    const size_t bin = folders.FolderOf("desktop.ini", 40, false, nullptr).value();
    EXPECT_EQ(results.PathOf(bin), "0\\$Recycle.Bin\\");
}

// Folders are told apart by their records, not their names: two folders of
// one name stay two, a name holding a backslash stays one folder, and the
// files of one folder find the same folder again.
TEST(FileFolders, FoldersByRecordNotByName) {
    FolderTable t;
    AddFolder(t, 64, 5, "Docs");
    AddFolder(t, 65, 5, "docs");
    AddFolder(t, 66, 64, "a\\b");
    ScanResults results;
    results.Start("0");
    FileFolders folders(t, results);
    auto folderOf = [&](uint64_t parent) { return folders.FolderOf("f.txt", parent, false, nullptr).value(); };
    const size_t docs = folderOf(64), other = folderOf(65), inner = folderOf(66);
    EXPECT_NE(docs, other);
    EXPECT_EQ(folderOf(64), docs);
    EXPECT_EQ(results.Folder(inner).Name, "a\\b");
    EXPECT_EQ(results.Folder(inner).Parent, docs);
    EXPECT_EQ(results.PathOf(inner), "0\\Docs\\a\\b\\");
    EXPECT_EQ(results.Folder(docs).Key, (FolderKey{FolderKind::Record, 64}));
    // A file whose name was lost lies with the lost files, a folder of its own kind.
    const size_t lost = folders.FolderOf("File 9", 0, true, nullptr).value();
    EXPECT_EQ(results.Folder(lost).Key.Kind, FolderKind::LostFiles);
    EXPECT_EQ(results.PathOf(lost), "0\\Lost files\\");
}

}  // namespace
}  // namespace vantrel
