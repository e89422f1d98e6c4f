// The titles Office documents keep: property sets in each code page a title
// is written in, the XML of the document properties, and sizes that lie.
#include "carve/office_title.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantrel {
namespace {

void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// A summary information stream: the header, one set of a code page and a title of type (0x1E or 0x1F).
std::vector<unsigned char> Summary(uint16_t codePage, uint16_t type, const std::vector<unsigned char>& title,
                                   uint32_t count) {
    std::vector<unsigned char> s;
    Put16(s, 0xFFFE);
    Put16(s, 0);
    Put32(s, 0x00020006);
    s.resize(s.size() + 16, 0);
    Put32(s, 1);
    s.resize(s.size() + 16, 0x11);  // the format's identifier: not looked at
    Put32(s, 48);
    std::vector<unsigned char> value;
    Put16(value, 2), Put16(value, 0), Put16(value, codePage), Put16(value, 0);
    const size_t titleAt = value.size();
    Put16(value, type), Put16(value, 0), Put32(value, count);
    value.insert(value.end(), title.begin(), title.end());
    while (value.size() % 4) value.push_back(0);
    Put32(s, static_cast<uint32_t>(8 + 16 + value.size()));
    Put32(s, 2);
    Put32(s, 1), Put32(s, 8 + 16);
    Put32(s, 2), Put32(s, static_cast<uint32_t>(8 + 16 + titleAt));
    s.insert(s.end(), value.begin(), value.end());
    return s;
}

// A literal's bytes, NULs written in it kept.
template <size_t N>
std::vector<unsigned char> Bytes(const char (&text)[N]) {
    return {text, text + N - 1};
}

TEST(OfficeTitle, APropertySetsTitleIsReadInItsCodePage) {
    struct Case {
        uint16_t codePage, type;
        std::vector<unsigned char> title;
        uint32_t count;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1252, 0x1E, Bytes("Lettre \xE0 la banque \x80\x00"), 21, "Lettre \u00e0 la banque \u20ac"},
        {65001, 0x1E, Bytes("R\xC3\xA9sum\xC3\xA9\x00"), 9, "R\u00e9sum\u00e9"},
        {1200, 0x1E, {'Q', 0, 0x16, 0x04, 0, 0}, 6, "Q\u0416"},
        {1252, 0x1F, {'W', 0, 0xA4, 0x03, 0, 0}, 3, "W\u03a4"},
        // A code page it does not read: no title rather than a wrong one.
        {1251, 0x1E, Bytes("\xCF\xF0\xE8\x00"), 4, ""},
        // A length past the set.
        {1252, 0x1E, Bytes("Title\x00"), 900, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleOfPropertySet(Summary(c.codePage, c.type, c.title, c.count)), c.expected) << c.expected;
    }
    std::vector<unsigned char> cut = Summary(1252, 0x1E, Bytes("Title\x00"), 6);
    cut.resize(60);
    EXPECT_EQ(TitleOfPropertySet(cut), "");
    EXPECT_EQ(TitleOfPropertySet(std::vector<unsigned char>(200, 0)), "");
}

TEST(OfficeTitle, TheXmlTitleHasItsEntitiesDecoded) {
    EXPECT_EQ(TitleOfXml("<cp:coreProperties><dc:title>A &amp; B &lt;1&gt; &#233;t&#xE9;</dc:title>"), "A & B <1> \u00e9t\u00e9");
    EXPECT_EQ(TitleOfXml("<dc:title xml:lang=\"en\">Plan</dc:title><dc:title>Other</dc:title>"), "Plan");
    EXPECT_EQ(TitleOfXml("<dc:title/>"), "");
    EXPECT_EQ(TitleOfXml("<dc:title>cut off"), "");
    EXPECT_EQ(TitleOfXml("<dc:title>a &bogus; b</dc:title>"), "");
    EXPECT_EQ(TitleOfXml("<dc:title>&#0;</dc:title>"), "");
}

}  // namespace
}  // namespace vantrel
