// Names from the disk become UTF-8 exactly, on every system, and back to
// UTF-16 for the wide calls of Windows.
#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "util/case_folding.h"

namespace vantrel::platform {
namespace {

std::string FromUnits(const std::u16string& units) {
    std::string bytes;
    for (char16_t u : units) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return Utf8FromUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), units.size());
}

bool Unpaired(const std::u16string& units) {
    std::string bytes;
    for (char16_t u : units) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return HasUnpairedSurrogate(reinterpret_cast<const unsigned char*>(bytes.data()), units.size());
}

TEST(TextEncoding, Utf16NamesBecomeUtf8Exactly) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"Zoë", "Zo\xC3\xAB"},
        {u"Фото", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE"},
        {u"資料", "\xE8\xB3\x87\xE6\x96\x99"},
        {u"smile\U0001F600.txt", "smile\xF0\x9F\x98\x80.txt"},  // a surrogate pair joined
        {u"e\u0301", "e\xCC\x81"},                               // a combining mark kept as it is
        {std::u16string(u"a\xD800" u"b"), "a\xEF\xBF\xBD" "b"},   // a lone high half: U+FFFD
        {std::u16string(u"\xDC00" u"x"), "\xEF\xBF\xBD" "x"},     // a lone low half
        {std::u16string(u"end\xD83D"), "end\xEF\xBF\xBD"},        // a high half at the end
    };
    for (const auto& [units, utf8] : cases) {
        EXPECT_EQ(FromUnits(units), utf8);
        if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
            EXPECT_EQ(Utf16FromUtf8(utf8), units);
        }
    }
}

TEST(TextEncoding, OnlyUnpairedHalvesAreFlagged) {
    EXPECT_FALSE(Unpaired(u"plain"));
    EXPECT_FALSE(Unpaired(u"\U0001F600"));
    EXPECT_TRUE(Unpaired(std::u16string(u"a\xD800" u"b")));
    EXPECT_TRUE(Unpaired(std::u16string(u"\xDC00")));
    EXPECT_TRUE(Unpaired(std::u16string(u"\U0001F600\xD83D")));
}

TEST(TextEncoding, BrokenUtf8DecodesToReplacements) {
    EXPECT_EQ(DecodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(DecodeUtf8("\xE8\xB3"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

// Without a volume's table, names fold by the system's simple case mapping.
TEST(TextEncoding, CaseFoldsBeyondAscii) {
    const util::CaseFolding system;
    EXPECT_EQ(system.Fold("report.doc"), "REPORT.DOC");
    EXPECT_EQ(system.Fold("Zoë"), system.Fold("ZOË"));
    EXPECT_EQ(system.Fold("фото"), "ФОТО");
    EXPECT_NE(system.Fold("Фото"), system.Fold("Фотo"));  // a Latin "o" is another letter
    EXPECT_EQ(FoldChar(U'ж'), U'Ж');
}

}  // namespace
}  // namespace vantrel::platform
