// The words around a file: sizes as people read them, and what the preview
// makes of bytes that are no picture.
#include <gtest/gtest.h>

#include "frontend/preview_picture_format.h"
#include "frontend/preview_text.h"
#include "frontend/size_text.h"

namespace vantrel {
namespace {

TEST(SizeText, SizesAsPeopleReadThem) {
    const SizeUnits english;
    const SizeUnits french{"octets", "Ko", "Mo", "Go", "To", ","};
    const std::tuple<int64_t, const char*, const char*> cases[] = {
        {0, "0 bytes", "0 octets"},
        {1023, "1023 bytes", "1023 octets"},
        {1024, "1 KB", "1 Ko"},
        {1536, "1.5 KB", "1,5 Ko"},
        {10188, "9.9 KB", "9,9 Ko"},
        {10230, "10 KB", "10 Ko"},  // 9.99 rounds to ten: whole units from there
        {319488, "312 KB", "312 Ko"},
        {1468006, "1.4 MB", "1,4 Mo"},
        {1048575, "1 MB", "1 Mo"},  // one byte short of a MiB: 1024 KB would be a wrong unit
        {int64_t{5} << 40, "5 TB", "5 To"},
        {int64_t{3000} << 40, "3000 TB", "3000 To"},  // no unit past TB
    };
    for (const auto& [bytes, inEnglish, inFrench] : cases) {
        EXPECT_EQ(SizeText(bytes, english), inEnglish) << bytes;
        EXPECT_EQ(SizeText(bytes, french), inFrench) << bytes;
    }
}

TextEncoding Guess(const std::string& bytes) {
    return GuessTextEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(PreviewText, EncodingIsGuessedFromTheBytes) {
    using namespace std::string_literals;
    const std::pair<std::string, TextEncoding> cases[] = {
        {"plain text\r\nline two\n", TextEncoding::Utf8},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", TextEncoding::Utf8},
        {"cut at the end \xE6\x97", TextEncoding::Utf8},  // the preview's 64 KiB may cut a character
        {"\xEF\xBB\xBFwith a mark", TextEncoding::Utf8},
        {"caf\xE9 cr\xE8me", TextEncoding::Ansi},
        {"\xFF\xFEh\0i\0", TextEncoding::Utf16Le},
        {"h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0"s, TextEncoding::Utf16Le},
        {"\0h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d"s, TextEncoding::Utf16Be},
        {"MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0"s, TextEncoding::NotText},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, TextEncoding::NotText},
        {"\x01\x02\x03\x04 some words", TextEncoding::NotText},
        {"", TextEncoding::NotText},
    };
    for (const auto& [bytes, encoding] : cases) EXPECT_EQ(Guess(bytes), encoding) << bytes;
}

TEST(PreviewText, HexViewShowsOffsetsBytesAndPrintableLetters) {
    std::vector<unsigned char> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>('0' + i);
    bytes[1] = 0;
    const std::string view = HexView(bytes.data(), bytes.size(), 20);
    EXPECT_EQ(view,
              "00000000  30 00 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  |0.23456789:;<=>?|\n"
              "00000010  40 41 42 43                                       |@ABC|\n");
}

// The preview decodes a picture only in a format its first bytes name; any
// other bytes (an XPM text, a PCX, a name that says ".jpg") are no picture.
TEST(PreviewPictureFormat, ToldByTheFirstBytes) {
    const std::pair<std::string, const char*> cases[] = {
        {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10), "jpeg"},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "png"},
        {"GIF89a\x01\0\x01\0", "gif"},
        {"GIF87a", "gif"},
        {"BM" + std::string(24, '\0'), "bmp"},
        {"BM", ""},  // no room for its header
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), ""},
        {std::string("II*\0\x08\0\0\0", 8), "tiff"},
        {std::string("MM\0*\0\0\0\x08", 8), "tiff"},
        {std::string("\0\0\1\0\1\0", 6), "ico"},
        {std::string("\0\0\1\0\0\0", 6), ""},  // an icon of no images
        {"/* XPM */\nstatic char* x[] = {", ""},
        {std::string("\x0A\x05\x01\x08", 4), ""},  // PCX
        {"", ""},
    };
    for (const auto& [bytes, format] : cases)
        EXPECT_EQ(PreviewPictureFormat(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), format)
            << bytes;
}

}  // namespace
}  // namespace vantrel
