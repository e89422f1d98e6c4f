// The Recycle Bin's index files: "$I" of both versions and XP's INFO2, and
// what each damage does to them.
#include <gtest/gtest.h>

#include "format/recycle_bin_index.h"
#include "support/recycle_bin_bytes.h"

namespace vantrel {
namespace {

constexpr int64_t kDeleted = 133500000000000000;  // 2024-01-19

std::optional<RecycledItem> Parse(const std::vector<unsigned char>& b) { return ParseRecycleBinIndex(b.data(), b.size()); }

// Both versions must give the same item. Version 1 keeps the path in a fixed field of 260 UTF-16
// units from byte 24; version 2 has a unit count there and the path from byte 28.
TEST(RecycleBinIndex, BothVersions) {
    for (const auto& bytes : {test::IndexVersion1(u"C:\\Users\\Alice\\Documents\\Budget.xlsx", 5000, kDeleted),
                              test::IndexVersion2(u"C:\\Users\\Alice\\Documents\\Budget.xlsx", 5000, kDeleted)}) {
        const std::optional<RecycledItem> item = Parse(bytes);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->OriginalPath, "C:\\Users\\Alice\\Documents\\Budget.xlsx");
        EXPECT_EQ(item->Size, 5000u);
        EXPECT_EQ(item->DeletedTime, kDeleted);
    }
#ifndef _WIN32
    // Letters outside ASCII are compared only off Windows, where the path comes back as UTF-8.
    EXPECT_EQ(Parse(test::IndexVersion2(u"D:\\Фото\\日本.jpg", 1, kDeleted))->OriginalPath, "D:\\Фото\\日本.jpg");
#endif
}

TEST(RecycleBinIndex, DamageTellsNothing) {
    const auto v1 = test::IndexVersion1(u"C:\\a.txt", 1, kDeleted);
    const auto v2 = test::IndexVersion2(u"C:\\a.txt", 1, kDeleted);
    // Takes the bytes by value, so each case damages its own copy and v1 and v2 stay intact.
    auto with = [](std::vector<unsigned char> b, size_t at, uint64_t v, int bytes) {
        test::PutLe(b, at, v, bytes);
        return b;
    };
    // The path has 8 letters, so with its NUL version 2 counts 9 units: the NUL is unit 8, at byte
    // 44, and unit 3 is the 'a'. A count of 100 would need 228 bytes where the file has 46.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"short version 1", std::vector<unsigned char>(v1.begin(), v1.begin() + 100)},
        {"short header", std::vector<unsigned char>(v2.begin(), v2.begin() + 20)},
        {"version 3", with(v2, 0, 3, 8)},
        {"version 0", with(v1, 0, 0, 8)},
        {"length past the end", with(v2, 24, 100, 4)},
        {"length of one (no path)", with(v2, 24, 1, 4)},
        {"last unit not NUL", with(v2, 28 + 2 * 8, 'x', 2)},
        {"NUL inside", with(v2, 28 + 2 * 3, 0, 2)},
        {"no terminator in 260 units", [] {
             // The first three units are the drive and backslash; filling units 3 to 259 leaves no
             // NUL in the field.
             std::vector<unsigned char> b = test::IndexVersion1(u"C:\\", 1, kDeleted);
             for (size_t i = 3; i < 260; ++i) test::PutLe(b, 24 + 2 * i, 'a', 2);
             return b;
         }()},
        {"no drive letter", test::IndexVersion2(u"\\\\server\\share\\a.txt", 1, kDeleted)},
        {"drive alone", test::IndexVersion2(u"C:\\", 1, kDeleted)},
        {"no deletion time", test::IndexVersion2(u"C:\\a.txt", 1, 0)},
    };
    for (const Case& c : cases) EXPECT_FALSE(Parse(c.bytes)) << c.what;
}

// Each row is path, index, drive number, deletion time and size. Drives count from 0 for 'a', so 2
// is 'c' and 3 is 'd'. A record that fails its checks is skipped without ending the list, which is
// why the fifth row comes back as records[2].
TEST(Info2, RecordsThatPassTheirChecks) {
    const auto bytes = test::Info2({{u"C:\\Documents and Settings\\Bob\\report.doc", 1, 2, kDeleted, 4096},
                                    {u"C:\\old", 2, 2, kDeleted, 0},
                                    {u"E:\\x.txt", 3, 2, kDeleted, 1},  // the drive contradicts the path
                                    {u"C:\\y.txt", 4, 40, kDeleted, 1},  // no such drive
                                    {u"D:\\z.txt", 5, 3, kDeleted, 7}});
    const std::vector<Info2Record> records = ParseInfo2(bytes.data(), bytes.size());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Item.OriginalPath, "C:\\Documents and Settings\\Bob\\report.doc");
    EXPECT_EQ(records[0].Index, 1u);
    EXPECT_EQ(records[0].DriveLetter, 'c');
    EXPECT_EQ(records[0].Item.Size, 4096u);
    EXPECT_EQ(records[1].Item.OriginalPath, "C:\\old");
    EXPECT_EQ(records[2].DriveLetter, 'd');
    // A header whose record size is not 800 (the ANSI records of Windows 9x) tells nothing; nor does a cut header.
    auto ansi = bytes;
    test::PutLe(ansi, 12, 280, 4);
    EXPECT_TRUE(ParseInfo2(ansi.data(), ansi.size()).empty());
    EXPECT_TRUE(ParseInfo2(bytes.data(), 19).empty());
    // A record cut short at the end is left out.
    EXPECT_EQ(ParseInfo2(bytes.data(), bytes.size() - 1).size(), 2u);
}

}  // namespace
}  // namespace vantrel
