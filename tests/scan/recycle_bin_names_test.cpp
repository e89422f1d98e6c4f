// Files sent to the Windows Recycle Bin, listed under the folders and names
// their owner knew, on an MFT image built record by record.
#include <gtest/gtest.h>

#include "scan/deleted_file_scan.h"
#include "support/record_builder.h"
#include "support/recycle_bin_bytes.h"

namespace vantrel {
namespace {

using test::RecordBuilder;

constexpr int64_t kEarlier = 133400000000000000, kLater = 133500000000000000;

std::vector<unsigned char> Folder(uint32_t number, uint64_t parent, const std::u16string& name, uint8_t flags = 0x03) {
    return RecordBuilder(number, flags).FileName(parent, name).IndexRoot().End().OnDisk();
}
std::vector<unsigned char> File(uint32_t number, uint64_t parent, const std::u16string& name,
                                const std::vector<unsigned char>& data) {
    return RecordBuilder(number, 0x00).FileName(parent, name).ResidentData(data).End().OnDisk();
}

// The deleted files of an MFT image of these records.
ScanSession ScanOf(const std::vector<std::vector<unsigned char>>& records) {
    ScanSession session;
    session.Image = test::ImageOf(records);
    ScanEvents silent;
    SectorAccess noDisks{platform::DriveMap{}};
    DeletedFileScan scan(noDisks, silent);
    ScanOptions options;
    options.ShowAllFiles = false;
    scan.ScanImage(SelectedPartition{"0", PartitionGeometry{0, 1 << 20, 512, 4096, 1024}}, options, session);
    return session;
}

// A Vista-and-later bin with a file and a folder sent to it (and emptied),
// a damaged index, two files of one original path; an XP bin; a user's
// file whose name begins with "$".
ScanSession ScanOfBins() {
    std::vector<std::vector<unsigned char>> records(48, std::vector<unsigned char>(1024, 0));
    records[30] = Folder(30, 5, u"$Recycle.Bin");
    records[31] = Folder(31, 30, u"S-1-5-21-7");
    records[32] = File(32, 31, u"$IAB12CD.xlsx", test::IndexVersion2(u"C:\\Users\\Alice\\Budget.xlsx", 3, kLater));
    records[33] = File(33, 31, u"$RAB12CD.xlsx", {1, 2, 3});
    records[34] = Folder(34, 31, u"$RFOLDER", 0x02);
    records[35] = File(35, 34, u"a.txt", {9});
    records[36] = File(36, 31, u"$IFOLDER", test::IndexVersion1(u"C:\\Projects\\Plan", 0, kLater));
    records[37] = File(37, 31, u"$RBAD.doc", {5, 5});
    auto damaged = test::IndexVersion2(u"C:\\x.doc", 2, kLater);
    damaged[0] = 3;
    records[38] = File(38, 31, u"$IBAD.doc", damaged);
    records[39] = File(39, 31, u"$RSIZE.txt", {1, 2});
    records[40] = File(40, 31, u"$ISIZE.txt", test::IndexVersion2(u"C:\\Users\\Alice\\Budget.xlsx", 999, kEarlier));
    records[41] = File(41, 5, u"$money.xlsx", {4});
    records[42] = Folder(42, 5, u"RECYCLER");
    records[43] = Folder(43, 42, u"S-1-5-21-9");
    records[44] = File(44, 43, u"INFO2", test::Info2({{u"C:\\Documents and Settings\\Bob\\letter.doc", 1, 2, kLater, 5}}));
    records[45] = File(45, 43, u"Dc1.doc", {1, 2, 3, 4, 5});
    return ScanOf(records);
}

TEST(RecycleBinNames, FilesAreListedWhereTheyLived) {
    const ScanSession session = ScanOfBins();
    const ScanResults& r = session.Results;
    const FoundFile* budget = r.Find("0\\Users\\Alice\\", "Budget.xlsx");
    ASSERT_NE(budget, nullptr);
    ASSERT_TRUE(budget->Recycled);
    EXPECT_EQ(budget->Recycled->StoredAs, "$RAB12CD.xlsx");
    EXPECT_EQ(budget->Recycled->OriginalPath, "C:\\Users\\Alice\\Budget.xlsx");
    EXPECT_EQ(budget->Recycled->DeletedTime, kLater);
    EXPECT_FALSE(budget->Recycled->SizeMismatch);
    EXPECT_EQ(budget->Size, 3);
    // The earlier deletion of the same path keeps both; its index told another size.
    const FoundFile* earlier = r.Find("0\\Users\\Alice\\", "Budget (2).xlsx");
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->Recycled->StoredAs, "$RSIZE.txt");
    EXPECT_TRUE(earlier->Recycled->SizeMismatch);
    EXPECT_EQ(earlier->Size, 2);
    // A folder sent to the bin keeps its files under its own path.
    const FoundFile* inFolder = r.Find("0\\Projects\\Plan\\", "a.txt");
    ASSERT_NE(inFolder, nullptr);
    EXPECT_EQ(inFolder->Recycled->StoredAs, "$RFOLDER\\a.txt");
    EXPECT_EQ(inFolder->Recycled->OriginalPath, "C:\\Projects\\Plan\\a.txt");
    EXPECT_FALSE(r.FindPath("0\\$Recycle.Bin\\S-1-5-21-7\\$RFOLDER\\"));
    // XP: the data file named by its record in INFO2.
    const FoundFile* letter = r.Find("0\\Documents and Settings\\Bob\\", "letter.doc");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->Recycled->StoredAs, "Dc1.doc");
    // A damaged index leaves its file under its own name; the indexes stay where they are.
    const FoundFile* bad = r.Find("0\\$Recycle.Bin\\S-1-5-21-7\\", "$RBAD.doc");
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Recycled);
    EXPECT_NE(r.Find("0\\$Recycle.Bin\\S-1-5-21-7\\", "$IAB12CD.xlsx"), nullptr);
    EXPECT_NE(r.Find("0\\RECYCLER\\S-1-5-21-9\\", "INFO2"), nullptr);
    EXPECT_EQ(r.Find("0\\$Recycle.Bin\\S-1-5-21-7\\", "$RAB12CD.xlsx"), nullptr);
    // A user's "$" file is listed like any other.
    EXPECT_NE(r.Find("0\\", "$money.xlsx"), nullptr);
    EXPECT_EQ(r.FileCount(), 11u);  // every file found, each once
}

// However many files the bin kept of one original path, every one is listed,
// numbered on past " (999)".
TEST(RecycleBinNames, EveryFileOfOnePathIsListedWhateverTheirNumber) {
    constexpr uint32_t kItems = 1200;
    std::vector<std::vector<unsigned char>> records(32 + 2 * kItems, std::vector<unsigned char>(1024, 0));
    records[30] = Folder(30, 5, u"$Recycle.Bin");
    records[31] = Folder(31, 30, u"S-1-5-21-7");
    for (uint32_t i = 0; i < kItems; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string id = u"N" + std::u16string(digits.begin(), digits.end()) + u".txt";
        records[32 + 2 * i] =
            File(32 + 2 * i, 31, u"$I" + id, test::IndexVersion2(u"C:\\Notes\\a.txt", 1, kEarlier + i));
        records[33 + 2 * i] = File(33 + 2 * i, 31, u"$R" + id, {static_cast<unsigned char>(i)});
    }
    const ScanSession session = ScanOf(records);
    const ScanResults& r = session.Results;
    EXPECT_EQ(r.Files("0\\Notes\\").size(), size_t{kItems});
    // The latest deletion keeps the name; the earliest is numbered last.
    ASSERT_NE(r.Find("0\\Notes\\", "a.txt"), nullptr);
    EXPECT_EQ(r.Find("0\\Notes\\", "a.txt")->Recycled->DeletedTime, kEarlier + kItems - 1);
    ASSERT_NE(r.Find("0\\Notes\\", "a (1200).txt"), nullptr);
    EXPECT_EQ(r.Find("0\\Notes\\", "a (1200).txt")->Recycled->DeletedTime, kEarlier);
    EXPECT_NE(r.Find("0\\Notes\\", "a (1000).txt"), nullptr);
}

}  // namespace
}  // namespace vantrel
