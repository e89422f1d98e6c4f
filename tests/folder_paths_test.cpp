#include <gtest/gtest.h>

#include "ntfs/folder_paths.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

std::string Section(const FolderTable& t, int64_t parent, const std::string& drive = "0") {
    return BuildSectionName("f.txt", parent, t, drive, [] { return true; }).value();
}

FolderTable StandardTable() {
    FolderTable t;
    t.Add(5, 5, ".");
    t.Add(64, 5, "Docs");
    t.Add(65, 64, "Sub");
    t.Add(70, 5, "2010");
    t.Add(71, 5, "0");
    t.Add(72, 71, "inner");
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
    noRoot.Add(64, 5, "Docs");
    EXPECT_EQ(Section(noRoot, 5), "0\\");  // the root needs no record of its own
    FolderTable noDocs;
    noDocs.Add(65, 64, "Sub");
    EXPECT_EQ(Section(noDocs, 65), "0\\Sub\\");
}

TEST(BuildSectionName, ElevenLevelsAtMost) {
    FolderTable t;
    t.Add(5, 5, ".");
    for (int level = 1; level <= 12; ++level) t.Add(100 + level, level == 1 ? 5 : 99 + level, "L" + std::to_string(level));
    std::string expected = "0\\";
    for (int level = 2; level <= 12; ++level) expected += "L" + std::to_string(level) + "\\";
    EXPECT_EQ(Section(t, 112), expected);
}

TEST(BuildSectionName, FolderThatIsItsOwnParent) {
    FolderTable t;
    t.Add(77, 77, "loop");
    std::string s = Section(t, 77);
    EXPECT_EQ(s, "0\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\loop\\");
    FolderTable longNames;
    longNames.Add(78, 78, std::string(100, 'n'));
    EXPECT_LT(Section(longNames, 78).size(), 400u);  // stops once 257 characters are reached
}

TEST(BuildSectionName, FirstEntryWinsAndStopEndsTheWalk) {
    FolderTable t;
    t.Add(64, 5, "First");
    t.Add(64, 5, "Second");
    EXPECT_EQ(Section(t, 64), "0\\First\\");
    EXPECT_FALSE(BuildSectionName("f", 64, t, "0", [] { return false; }));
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
