/*
 * Checks the file name masks: which names a compiled mask matches, which masks Compile refuses,
 * and that many stars do not make matching explode. A refused mask yields an empty result, so it
 * has to be tested before Matches is called through it.
 */
#include <gtest/gtest.h>

#include "util/mask_matcher.h"

namespace vantrel::util {
namespace {

TEST(FileMask, Matching) {
    // Stars must find their parts in order: "*a*b*c" fails on "xxaxxcxxb" because no 'c' follows
    // the only 'b'. A dash last in a set, as in "[x-]", stands for itself.
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "noextension", false},  // the scan never matches "*.*": it means every name
        {"*.*", "a.b", true},
        {"*.TXT", "notes.txt", true},
        {"*.doc", "report.docx", false},
        {"report.???", "Report.DOC", true},
        {"report.???", "report.do", false},
        {"[a-c]*", "Beta.txt", true},
        {"[a-c]*", "delta.txt", false},
        {"[!a-c]*", "delta.txt", true},
        {"[!a-c]*", "alpha", false},
        {"*[0-9].jpg", "img7.JPG", true},
        {"*", "", true},
        {"?", "", false},
        {"*a*b*c", "xxaxxbxxc", true},
        {"*a*b*c", "xxaxxcxxb", false},
        {"[x-]", "-", true},
    };
    for (const auto& c : cases) {
        auto mask = FileMask::Compile(c.mask);
        ASSERT_TRUE(mask) << c.mask;
        EXPECT_EQ(mask->Matches(c.name), c.matches) << c.mask << " vs " << c.name;
    }
}

// Names are UTF-8 on every system: letters beyond ASCII fold, and '?' is one character.
TEST(FileMask, Utf8Names) {
    struct Case {
        const char* mask;
        const char* name;
    } cases[] = {{"ä*.txt", "Ärger.TXT"}, {"файл*", "ФАЙЛ 1"}, {"?.txt", "😀.txt"}};
    for (const auto& c : cases) EXPECT_TRUE(FileMask::Compile(c.mask)->Matches(c.name)) << c.mask;
}

TEST(FileMask, MalformedMasksAreRejected) {
    // The first two sets are never closed; the other two open with a dash that has no lower bound,
    // even after '!'.
    for (const char* bad : {"[abc", "*.[t", "[-a]", "x[!-z]"}) {
        std::string error;
        EXPECT_FALSE(FileMask::Compile(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(FileMask, ManyStarsStayFast) {
    // The name holds no 'b', so a matcher that retried every split among the stars would
    // practically never finish. No time is asserted: a regression shows as a hanging test.
    auto mask = FileMask::Compile("*a*a*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(mask);
    EXPECT_FALSE(mask->Matches(std::string(5000, 'a')));
}

}  // namespace
}  // namespace vantrel::util
