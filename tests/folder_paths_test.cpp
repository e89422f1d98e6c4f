#include <gtest/gtest.h>

#include "ntfs/folder_paths.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

uint64_t Reference(uint64_t record, uint16_t sequence) { return record | uint64_t{sequence} << 48; }

std::string Section(const FolderTable& t, uint64_t parent, const std::string& drive = "0") {
    return BuildSectionName("f.txt", parent, t, drive, "Lost files", [] { return true; }).value();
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
    EXPECT_FALSE(BuildSectionName("f", 64, t, "0", "Lost files", [] { return false; }));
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

TEST(AddFolderPath, AddsMissingNodesOnce) {
    MemoryFolderTree tree;
    tree.AddTopLevel("0");
    ScanResults results;
    AddFolderPath(tree, "0\\Docs\\Sub\\", results);
    AddFolderPath(tree, "0\\Docs\\Other\\", results);
    AddFolderPath(tree, "0\\", results);
    ASSERT_EQ(tree.TopLevel().size(), 1u);
    const auto& docs = tree.TopLevel()[0]->children;
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0]->caption, "Docs");
    ASSERT_EQ(docs[0]->children.size(), 2u);
    EXPECT_EQ(docs[0]->children[1]->caption, "Other");
    // A section that already holds a file adds nothing; another letter case gets no node of its own.
    results.Add("0\\Docs\\New\\", FoundFile{"f", 0, 1, {}});
    AddFolderPath(tree, "0\\Docs\\New\\", results);
    EXPECT_EQ(docs[0]->children.size(), 2u);
    AddFolderPath(tree, "0\\DOCS\\x\\", results);
    EXPECT_EQ(tree.TopLevel()[0]->children.size(), 2u);  // "DOCS" is a node beside "Docs"
}


}  // namespace
}  // namespace vantrel
