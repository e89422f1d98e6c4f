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

namespace vantrel {
namespace {

void WriteU16(unsigned char* p, uint16_t v) {
    for (int i = 0; i < 2; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void WriteU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void WriteU64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

constexpr int64_t k2024 = 133485408000000000;  // 2024-01-01 as a file time

// One index entry: the file's reference, then its $FILE_NAME key.
std::vector<unsigned char> Entry(uint64_t reference, const std::u16string& name, uint64_t size,
                                 uint8_t space = 1, uint32_t attributes = 0x20) {
    const size_t keyBytes = 0x42 + 2 * name.size(), entryBytes = (0x10 + keyBytes + 7) & ~size_t{7};
    std::vector<unsigned char> e(entryBytes, 0);
    WriteU64(e.data(), reference);
    WriteU16(e.data() + 8, static_cast<uint16_t>(entryBytes));
    WriteU16(e.data() + 10, static_cast<uint16_t>(keyBytes));
    unsigned char* key = e.data() + 0x10;
    WriteU64(key, uint64_t{1} << 48 | 40);  // in folder 40
    for (int t = 0; t < 4; ++t) WriteU64(key + 8 + 8 * t, static_cast<uint64_t>(k2024 + t));
    WriteU64(key + 0x28, (size + 4095) / 4096 * 4096);
    WriteU64(key + 0x30, size);
    WriteU32(key + 0x38, attributes);
    key[0x40] = static_cast<unsigned char>(name.size());
    key[0x41] = space;
    for (size_t i = 0; i < name.size(); ++i) WriteU16(key + 0x42 + 2 * i, name[i]);
    return e;
}

// A 4 KiB block: the entries in use, the end marker, and after it the
// bytes in slack. The update sequence covers the last two bytes of each
// 512, as it does on the disk.
std::vector<unsigned char> Block(const std::vector<std::vector<unsigned char>>& inUse,
                                 const std::vector<unsigned char>& slack) {
    std::vector<unsigned char> b(4096, 0);
    std::memcpy(b.data(), "INDX", 4);
    WriteU16(b.data() + 4, 0x28);
    WriteU16(b.data() + 6, 9);
    size_t at = 0x40;
    for (const auto& e : inUse) {
        std::memcpy(b.data() + at, e.data(), e.size());
        at += e.size();
    }
    WriteU16(b.data() + at + 8, 0x10);
    WriteU16(b.data() + at + 12, 0x02);  // the end marker
    at += 0x10;
    std::copy(slack.begin(), slack.end(), b.begin() + static_cast<long>(at));
    WriteU32(b.data() + 0x18, 0x40 - 0x18);
    WriteU32(b.data() + 0x1C, static_cast<uint32_t>(at - 0x18));
    WriteU32(b.data() + 0x20, 4096 - 0x18);
    WriteU16(b.data() + 0x28, 0x0707);
    for (int i = 1; i <= 8; ++i) {
        std::memcpy(b.data() + 0x28 + 2 * i, b.data() + 512 * i - 2, 2);
        WriteU16(b.data() + 512 * i - 2, 0x0707);
    }
    return b;
}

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
