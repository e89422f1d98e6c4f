// A secret's text: kept whole through growth, copies and moves, always
// NUL-terminated for the libraries that take a C string, and empty once cleared.
#include <gtest/gtest.h>

#include <string>

#include "platform/secret_text.h"

namespace vantrel {
namespace {

TEST(SecretText, KeepsItsTextThroughGrowthCopiesAndMoves) {
    platform::SecretText typed;
    EXPECT_TRUE(typed.empty());
    EXPECT_STREQ(typed.c_str(), "");
    std::string expected;
    for (int i = 0; i < 300; ++i) {  // past several growths of its buffer
        const char c = static_cast<char>('a' + i % 26);
        typed.Append(c);
        expected += c;
    }
    EXPECT_EQ(typed.View(), expected);
    EXPECT_EQ(std::string(typed.c_str()), expected);

    platform::SecretText copy = typed;
    platform::SecretText moved = std::move(typed);
    EXPECT_EQ(copy.View(), expected);
    EXPECT_EQ(moved.View(), expected);
    EXPECT_TRUE(typed.empty());  // NOLINT: a moved-from secret holds nothing

    copy = platform::SecretText("short");
    EXPECT_EQ(copy.View(), "short");
    EXPECT_EQ(copy.size(), 5u);
    copy.Clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_STREQ(copy.c_str(), "");

    unsigned char bytes[] = {1, 2, 3, 4};
    platform::WipeBytes(bytes, sizeof bytes);
    for (unsigned char b : bytes) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace vantrel
