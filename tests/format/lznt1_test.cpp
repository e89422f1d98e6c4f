#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/lznt1.h"

namespace vantrel {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A chunk header: the stored size less 3 (header included), signature 3,
// and the compressed bit.
Bytes Chunk(const Bytes& body, bool compressed) {
    const unsigned header = (body.size() - 1) | 0x3000u | (compressed ? 0x8000u : 0);
    Bytes out{static_cast<unsigned char>(header), static_cast<unsigned char>(header >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<size_t> Decompress(const Bytes& in, Bytes& out) { return Lznt1Decompress(in.data(), in.size(), out.data(), out.size()); }

TEST(Lznt1, LiteralsAndBackReferences) {
    // Three literals, then 9 bytes from 3 back (4 offset bits at this point).
    Bytes in = Chunk({0x08, 'a', 'b', 'c', 0x06, 0x20}, true);
    Bytes out(16, 0xEE);
    ASSERT_EQ(Decompress(in, out), 12u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), Of("abcabcabcabc"));
    EXPECT_EQ(out[12], 0);  // what the chunks do not give is zero
}

// Past 16 bytes of output the offset takes a fifth bit: the same token means
// another offset and length.
TEST(Lznt1, OffsetBitsGrowWithThePosition) {
    Bytes body{0x00};
    const std::string first = "0123456789ABCDEFG";  // 17 literals
    for (size_t group = 0; group < first.size(); group += 8) {
        if (group > 0) body.push_back(0x00);
        for (size_t k = group; k < group + 8 && k < first.size(); ++k) body.push_back(static_cast<unsigned char>(first[k]));
    }
    // 17 = two full groups and one literal: the third flag byte marks item 1
    // as a reference. Offset 17 (16 in 5 bits), length 4 (1 in 11 bits).
    body[18] = 0x02;
    body.push_back(0x01);
    body.push_back(0x80);
    Bytes out(64);
    ASSERT_EQ(Decompress(Chunk(body, true), out), 21u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 21), first + "0123");
}

TEST(Lznt1, StoredChunksAndChunkPlaces) {
    Bytes stored(4096);
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<unsigned char>(i * 13);
    Bytes in = Chunk(stored, false);
    Bytes second = Chunk({0x00, 'x', 'y'}, true);
    in.insert(in.end(), second.begin(), second.end());
    in.insert(in.end(), {0, 0, 0xAA, 0xAA});  // the end: nothing after it is read
    Bytes out(3 * 4096, 0xEE);
    ASSERT_EQ(Decompress(in, out), 4096u + 2);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4096), stored);
    EXPECT_EQ(out[4096], 'x');
    EXPECT_EQ(out[4097], 'y');
    EXPECT_EQ(out[4098], 0);
    EXPECT_EQ(out[8192], 0);

    // A chunk that gives less than 4096 bytes leaves zeros up to the next one.
    Bytes shortFirst = Chunk({0x00, 'p'}, true);
    shortFirst.insert(shortFirst.end(), second.begin(), second.end());
    ASSERT_EQ(Decompress(shortFirst, out), 4096u + 2);
    EXPECT_EQ(out[0], 'p');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[4096], 'x');
}

TEST(Lznt1, MalformedInputIsRefused) {
    Bytes out(4096);
    const struct {
        const char* what;
        Bytes in;
    } cases[] = {
        {"a reference before the chunk's first byte", Chunk({0x02, 'a', 0x00, 0x30}, true)},
        {"a reference with nothing written yet", Chunk({0x01, 0x00, 0x00}, true)},
        {"a reference cut short", Chunk({0x02, 'a', 0x00}, true)},
        {"a chunk longer than the input", Bytes{0x40, 0xB0, 0x00, 'a'}},
    };
    for (const auto& c : cases) EXPECT_FALSE(Decompress(c.in, out)) << c.what;
    // An output shorter than the chunks ends the copy at its end.
    Bytes small(5);
    EXPECT_EQ(Decompress(Chunk({0x08, 'a', 'b', 'c', 0x06, 0x20}, true), small), 5u);
    EXPECT_EQ(small, Of("abcab"));
}

}  // namespace
}  // namespace vantrel
