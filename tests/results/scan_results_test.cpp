#include <gtest/gtest.h>

#include <string>

#include "results/scan_results.h"

namespace vantrel {
namespace {

FoundFile File(const char* name, uint64_t position, int64_t size = 1) { return FoundFile{name, position, size, {}}; }

std::vector<std::string> Names(const std::vector<FoundFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.Name);
    return out;
}

TEST(ScanResults, CaseInsensitiveAndInStoredOrder) {
    ScanResults r;
    EXPECT_TRUE(r.Add("0\\Docs\\", File("b.txt", 1024, 5)));
    EXPECT_TRUE(r.Add("0\\Docs\\", File("a.txt", 2048, 6)));
    EXPECT_FALSE(r.Add("0\\DOCS\\", File("B.TXT", 3072, 7)));  // same section, same name: the first stays
    EXPECT_TRUE(r.Add("0\\Folder 1234\\", File("x", 0)));
    EXPECT_TRUE(r.FindPath("0\\docs\\"));
    EXPECT_NE(r.Find("0\\Docs\\", "A.txt"), nullptr);
    EXPECT_EQ(r.Find("0\\Docs\\", "c.txt"), nullptr);
    EXPECT_EQ(Names(r.Files("0\\Docs\\")), (std::vector<std::string>{"b.txt", "a.txt"}));
    ASSERT_NE(r.Find("0\\Docs\\", "B.txt"), nullptr);
    EXPECT_EQ(r.Find("0\\Docs\\", "B.txt")->RecordPosition, 1024u);
    EXPECT_EQ(r.Find("0\\Docs\\", "b.txt")->Size, 5);
    EXPECT_EQ(r.Find("0\\Nope\\", "b.txt"), nullptr);
    EXPECT_TRUE(r.Files("0\\Nope\\").empty());
    EXPECT_EQ(r.FolderPaths(), (std::vector<std::string>{"0\\Docs\\", "0\\Folder 1234\\"}));
    EXPECT_EQ(r.FileCount(), 3u);
    r.Clear();
    EXPECT_TRUE(r.Files("0\\Docs\\").empty());
    EXPECT_FALSE(r.FindPath("0\\Docs\\"));
    EXPECT_EQ(r.FileCount(), 0u);
}

// Files of one folder that call themselves alike are all kept, numbered,
// letter case aside; "(2)" goes before the extension.
TEST(ScanResults, ANameTakenIsNumbered) {
    ScanResults r;
    r.Start("0");
    const size_t folder = r.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::Named, 1}, "Photos");
    for (uint64_t i = 0; i < 3; ++i) EXPECT_TRUE(r.AddUnderFreeName(folder, File("Scan.pdf", i)));
    EXPECT_TRUE(r.AddUnderFreeName(folder, File("SCAN (2).PDF", 3)));
    EXPECT_TRUE(r.AddUnderFreeName(folder, File("notes", 4)));
    EXPECT_TRUE(r.AddUnderFreeName(folder, File("notes", 5)));
    EXPECT_EQ(Names(r.Folder(folder).Files),
              (std::vector<std::string>{"Scan.pdf", "Scan (2).pdf", "Scan (3).pdf", "SCAN (2) (2).PDF", "notes", "notes (2)"}));
}

TEST(ScanResults, KeepsPositionsAndTimesBeyondThirtyTwoBits) {
    ScanResults r;
    FoundFile big = File("video.mkv", uint64_t{5} << 32, int64_t{3} << 40);
    big.Times = NtfsTimes{132000000000000000, 132000000010000000, 132000000020000000, 132000000030000000};
    r.Add("0\\", big);
    const FoundFile* back = r.Find("0\\", "video.mkv");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RecordPosition, uint64_t{5} << 32);
    EXPECT_EQ(back->Size, int64_t{3} << 40);
    EXPECT_EQ(back->Times.Accessed, 132000000030000000);
}

// A scan stores tens of thousands of files, many folders with the same names
// in them: every one is found again by its folder and name, and a second
// file of a name (in any letter case) is refused only in its own folder.
TEST(ScanResults, ManyFilesInManyFolders) {
    ScanResults r;
    r.Start("0");
    const int sections = 300, perSection = 120;
    std::vector<size_t> numbers;
    for (int s = 0; s < sections; ++s)
        numbers.push_back(r.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::Unknown, uint64_t(s)},
                                     "Folder " + std::to_string(s)));
    for (int f = 0; f < perSection; ++f)
        for (int s = 0; s < sections; ++s)
            ASSERT_TRUE(r.Add(numbers[s], File(("file " + std::to_string(f) + ".txt").c_str(), s * 1000 + f)));
    EXPECT_EQ(r.FileCount(), size_t{sections} * perSection);
    for (int s = 0; s < sections; s += 37) {
        const std::string section = "0\\FOLDER " + std::to_string(s) + "\\";
        for (int f = 0; f < perSection; f += 11) {
            const FoundFile* file = r.Find(section, "FILE " + std::to_string(f) + ".TXT");
            ASSERT_NE(file, nullptr) << section << f;
            EXPECT_EQ(file->RecordPosition, uint64_t(s * 1000 + f));
        }
        EXPECT_FALSE(r.Add(numbers[s], File("File 7.TXT", 1)));
        EXPECT_EQ(r.Find(section, "file 7.txt")->RecordPosition, uint64_t(s * 1000 + 7));
        EXPECT_EQ(r.Find(section, "file 999.txt"), nullptr);
    }
    EXPECT_TRUE(r.Add("0\\New\\", File("file 7.txt", 5)));
    EXPECT_EQ(r.FileCount(), size_t{sections} * perSection + 1);
    // Room made later keeps what is stored.
    r.Reserve(200000);
    EXPECT_EQ(r.Find("0\\New\\", "FILE 7.txt")->RecordPosition, 5u);
    EXPECT_EQ(r.Find("0\\Folder 299\\", "file 119.txt")->RecordPosition, 299u * 1000 + 119);
}

// Folders are made once per key and parent, in the order asked for; those
// that hold files are listed in the order their first files came, and
// their path texts stay findable.
TEST(ScanResults, FoldersByKeyListedByFirstFile) {
    ScanResults r;
    r.Start("0");
    const size_t users = r.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::Record, 40}, "Users");
    const size_t docs = r.FolderIn(users, FolderKey{FolderKind::Record, 41}, "Docs");
    const size_t twin = r.FolderIn(users, FolderKey{FolderKind::Record, 42}, "Docs");  // another folder of that name
    EXPECT_EQ(r.FolderIn(users, FolderKey{FolderKind::Record, 41}, "other name"), docs);
    EXPECT_NE(twin, docs);
    EXPECT_TRUE(r.Add(twin, File("t.txt", 1)));
    EXPECT_TRUE(r.Add(users, File("u.txt", 2)));
    EXPECT_TRUE(r.Add(docs, File("t.txt", 3)));  // the same name, another folder
    EXPECT_EQ(r.FoldersWithFiles(), (std::vector<size_t>{twin, users, docs}));
    EXPECT_EQ(r.PathOf(docs), "0\\Users\\Docs\\");
    EXPECT_EQ(r.FindPath("0\\USERS\\docs\\"), docs);  // the first folder of the text answers
    const size_t lost = r.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::LostFiles, 0}, {});
    EXPECT_EQ(r.PathOf(lost), "0\\Lost files\\");
    EXPECT_EQ(r.Folder(docs).Parent, users);
    EXPECT_EQ(r.Folder(ScanResults::kDriveFolder).Parent, ScanResults::kNoFolder);
}

TEST(ScanResults, LettersOutsideAsciiFoldToo) {
    ScanResults r;
    r.Add("0\\Ärger\\", File("Ünïcödé.txt", 0));
    EXPECT_NE(r.Find("0\\äRGER\\", "üNÏCÖDÉ.TXT"), nullptr);
}

}  // namespace
}  // namespace vantrel
