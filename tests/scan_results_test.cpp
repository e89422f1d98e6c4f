/*
 * Checks that scan results stored as text are found by section and key whatever their letter case,
 * and that each value's "position#date#time#size" text is built and taken apart consistently.
 */
#include <gtest/gtest.h>

#include "ntfs/scan_results.h"

namespace vantrel {
namespace {

TEST(ScanResults, CaseInsensitiveAndInStoredOrder) {
    ScanResults r;
    r.Write("0\\Docs\\", "b.txt", "1024#d#t#5");
    r.Write("0\\Docs\\", "a.txt", "2048#d#t#6");
    r.Write("0\\DOCS\\", "B.TXT", "3072#d#t#7");  // same section, same key
    r.Write("1\\Folder 1234\\", "x", "0#d#t#1");
    EXPECT_TRUE(r.SectionExists("0\\docs\\"));
    EXPECT_TRUE(r.ValueExists("0\\Docs\\", "A.txt"));
    EXPECT_FALSE(r.ValueExists("0\\Docs\\", "c.txt"));
    // The third write replaced the value of b.txt but kept its first spelling and its place ahead
    // of a.txt.
    EXPECT_EQ(r.ReadSection("0\\Docs\\"), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(r.Read("0\\Docs\\", "b.txt"), "3072#d#t#7");
    EXPECT_EQ(r.Read("0\\Nope\\", "b.txt", "dflt"), "dflt");
    EXPECT_EQ(r.SectionNames(), (std::vector<std::string>{"0\\Docs\\", "1\\Folder 1234\\"}));
    // Four writes leave three entries, since B.TXT fell on b.txt.
    EXPECT_EQ(r.EntryCount(), 3u);
    r.Clear();
    EXPECT_TRUE(r.ReadSection("0\\Docs\\").empty());
    EXPECT_FALSE(r.SectionExists("0\\Docs\\"));
}

#ifndef _WIN32
TEST(ScanResults, LettersOutsideAsciiFoldToo) {
    ScanResults r;
    // A fold of ASCII letters alone would keep Ä and ä apart, so this lookup would miss.
    r.Write("0\\Ärger\\", "Ünïcödé.txt", "0#d#t#1");
    EXPECT_TRUE(r.ValueExists("0\\äRGER\\", "üNÏCÖDÉ.TXT"));
}
#endif

TEST(ResultValues, FormatAndParse) {
    EXPECT_EQ(FormatResultValue(2048, "21.03.2009", "14:07:55", 15360), "2048#21.03.2009#14:07:55#15360");
    auto v = ParseResultValue("2048#21.03.2009#14:07:55#15360");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Position, 2048);
    EXPECT_EQ(v->Date, "21.03.2009");
    EXPECT_EQ(v->Time, "14:07:55");
    // The size stays text, while the position is parsed to a number.
    EXPECT_EQ(v->Size, "15360");
    EXPECT_FALSE(ParseResultValue(""));
    EXPECT_EQ(RecordPositionOf("0#d#t#1"), 0);
    // Refused in turn: empty text, no separators, a non-numeric position, one too large for 32
    // bits, and an empty one.
    for (const char* bad : {"", "2048", "x#d#t#1", "99999999999#d#t#1", "#d#t#1"})
        EXPECT_FALSE(RecordPositionOf(bad)) << bad;
}

}  // namespace
}  // namespace vantrel
