// A folder's index block: the entries in use, and the $FILE_NAME copies left
// in its slack by entries removed, as the driver removes them (the entries
// after one move down over it; the last one's header is covered by the end
// marker, its key stays). Folders, DOS names and bytes that are no name are
// left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "format/index_block.h"
#include "support/index_block_builder.h"

namespace vantrel {
namespace {

using test::Block;
using test::Entry;
using test::k2024;
using test::WriteU32;
using test::WriteU64;

TEST(IndexBlock, EntriesInUseAndThoseLeftInSlack) {
    const auto kept = Entry(100, u"kept.txt", 10);
    // Removed last: its header lay where the end marker is now; its key follows.
    const auto last = Entry(101, u"removed last.jpg", 98025);
    std::vector<unsigned char> slack(last.begin() + 0x10, last.end());
    // Removed before: whole, with its header, further on.
    const auto whole = Entry(uint64_t{3} << 48 | 102, u"photo — été.png", 6717);
    slack.insert(slack.end(), 24, 0xAB);
    slack.insert(slack.end(), whole.begin(), whole.end());
    // A folder, a DOS name, and a name whose times are no times.
    for (const auto& skipped : {Entry(103, u"Folder", 0, 1, 0x10000000), Entry(104, u"REMOVE~1.JPG", 98025, 2)})
        slack.insert(slack.end(), skipped.begin(), skipped.end());
    auto noTimes = Entry(105, u"garbage.bin", 5);
    WriteU64(noTimes.data() + 0x18, 7);
    slack.insert(slack.end(), noTimes.begin(), noTimes.end());

    const std::vector<unsigned char> block = Block({kept}, slack);
    const std::vector<IndexedName> names = ReadIndexBlock(block.data(), block.size());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].Name, "kept.txt");
    EXPECT_FALSE(names[0].InSlack);
    EXPECT_EQ(names[0].Reference, 100u);
    EXPECT_EQ(names[1].Name, "removed last.jpg");
    EXPECT_TRUE(names[1].InSlack);
    EXPECT_EQ(names[1].Reference, 0u);  // its header is gone
    EXPECT_EQ(names[1].Size, 98025u);
    EXPECT_EQ(names[1].Times.Modified, k2024 + 1);
    EXPECT_EQ(names[2].Name, "photo — été.png");
    EXPECT_EQ(names[2].Reference, uint64_t{3} << 48 | 102);
    EXPECT_EQ(names[2].Parent & 0xFFFFFFFFFFFF, 40u);
}

TEST(IndexBlock, AnythingButAnIndexBlockHoldsNoName) {
    std::vector<unsigned char> block = Block({Entry(100, u"a.txt", 1)}, {});
    block[0] = 'X';
    EXPECT_TRUE(ReadIndexBlock(block.data(), block.size()).empty());
    // Sizes of the node that point past the block are held to it.
    block = Block({Entry(100, u"a.txt", 1)}, {});
    WriteU32(block.data() + 0x1C, 0xFFFFFF00);
    WriteU32(block.data() + 0x20, 0xFFFFFF00);
    EXPECT_LE(ReadIndexBlock(block.data(), block.size()).size(), 1u);
}

}  // namespace
}  // namespace vantrel
