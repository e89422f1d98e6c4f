/*
 * Checks how IniDocument parses, looks up, converts and saves INI text. The parsing tests feed
 * literal text to Parse and query the result, while the file tests go through SaveAtomically and
 * Load inside a TempDir, so they leave nothing behind. Lookups ignore case throughout.
 */
#include <gtest/gtest.h>

#include "util/ini_file.h"
#include "support/temp_dir.h"

namespace vantrel::util {
namespace {

TEST(IniDocument, ReadingRules) {
    auto doc = IniDocument::Parse(
        "; a comment\n"
        "stray=outside any section\n"
        "[Buttons]\r\n"
        "Close =  Schliessen  \r\n"
        "Empty=\n"
        "Quoted=\"  kept blanks  \"\n"
        "Single='x'\n"
        "Lone=\"half\n"
        "Twice=first\n"
        "twice=second\n"
        "Eq=a=b\n"
        "[ other ]\n"
        "Key=value\n");
    // Blanks around a value go, then one matching pair of quotes, so blanks inside the quotes
    // survive and a lone opening quote stays. Only the first '=' splits a line: "Eq=a=b" gives
    // "a=b". Of "Twice" and "twice", the first one read wins.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Buttons", "Close", "Schliessen"},   {"BUTTONS", "close", "Schliessen"},
        {"Buttons", "Empty", ""},             {"Buttons", "Quoted", "  kept blanks  "},
        {"Buttons", "Single", "x"},           {"Buttons", "Lone", "\"half"},
        {"Buttons", "Twice", "first"},        {"Buttons", "Eq", "a=b"},
        {"Other", "Key", "value"},            {"Buttons", "Missing", "<default>"},
        {"Nowhere", "Close", "<default>"},    {"", "stray", "<default>"},
    };
    // The odd default tells a missing key from an empty value: "Empty" must give "", "Missing" the
    // default.
    for (const auto& c : cases) EXPECT_EQ(doc.ReadString(c.section, c.key, "<default>"), c.expected) << c.key;
    // Section names are trimmed but keep their spelling, and the stray line before the first
    // header creates no section.
    EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"Buttons", "other"}));
}

TEST(IniDocument, LongValuesAreCut) {
    auto doc = IniDocument::Parse("[S]\nK=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(doc.ReadString("S", "K", "").size(), IniDocument::kMaxValueLength);
}

TEST(IniDocument, IntegersAndTheirFallbacks) {
    auto doc = IniDocument::Parse("[1]\nDrive=3\nStart=-5\nBad=12x\n");
    EXPECT_EQ(doc.ReadInteger("1", "Drive", 0), 3);
    EXPECT_EQ(doc.ReadInteger("1", "Start", 0), -5);
    // The whole value must be a number: "12x" gives the fallback 7, not 12.
    EXPECT_EQ(doc.ReadInteger("1", "Bad", 7), 7);
    EXPECT_EQ(doc.ReadInteger("1", "None", 9), 9);
}

TEST(IniDocument, SavedFileReadsBackTheSame) {
    test::TempDir dir;
    IniDocument doc;
    doc.WriteString("1", "Drive", "0");
    doc.WriteString("1", "Type", "FAT16 <32 Mb");
    doc.WriteString("2", "Drive", "1");
    doc.WriteString("1", "drive", "2");  // replaces, whatever the case
    std::string path = dir.File("Drives.txt");
    ASSERT_TRUE(doc.SaveAtomically(path));
    auto back = IniDocument::Load(path);
    // A later WriteString wins, unlike a later duplicate in parsed text.
    EXPECT_EQ(back.ReadString("1", "Drive", ""), "2");
    EXPECT_EQ(back.ReadString("1", "Type", ""), "FAT16 <32 Mb");
    EXPECT_EQ(back.SectionNames(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

TEST(IniDocument, MissingOrUnwritableFiles) {
    test::TempDir dir;
    EXPECT_TRUE(IniDocument::Load(dir.File("none.ini")).SectionNames().empty());
    EXPECT_TRUE(IniDocument::Load(dir.Path().string()).SectionNames().empty());  // a folder
    IniDocument doc;
    doc.WriteString("a", "b", "c");
    // Missing parent folders make the save answer false; they are not created.
    EXPECT_FALSE(doc.SaveAtomically(dir.File("no/such/folder/x.ini")));
}

}  // namespace
}  // namespace vantrel::util
