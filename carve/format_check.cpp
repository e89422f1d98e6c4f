/*
 * Holds the table of formats that can be looked for, and two text helpers for what a walk reports.
 * A kind asked for by name goes through FormatOfKind, which turns a narrower kind into the format
 * that finds it and returns a pointer into the table CarvedFormats builds. NameFromMetadata and
 * AtByte share no state with the table or each other.
 */
#include "carve/format_check.h"

#include <string_view>
#include <utility>

namespace vantrel {

// The list is built at the first call and lives until the program ends, so pointers to its entries
// stay valid as long as nobody changes it.
const std::vector<CarvedFormat>& CarvedFormats() {
    constexpr bool kStructureOnly = false;
    // An entry without a fourth value keeps ChecksData at its default, true.
    static const std::vector<CarvedFormat> formats = {
        {"jpg", StartsJpeg, WalkJpeg},
        {"png", StartsPng, WalkPng},
        {"gif", StartsGif, WalkGif},
        {"pdf", StartsPdf, WalkPdf, kStructureOnly},
        {"zip", StartsZip, WalkZip},
        {"gz", StartsGzip, WalkGzip},
        {"bmp", StartsBmp, WalkBmp, kStructureOnly},
        {"sqlite", StartsSqlite, WalkSqlite},
        {"riff", StartsRiff, WalkRiff, kStructureOnly},
        {"tif", StartsTiff, WalkTiff, kStructureOnly},
        {"ole", StartsOle2, WalkOle2, kStructureOnly},
        {"mp4", StartsMp4, WalkMp4, kStructureOnly},
        {"7z", StartsSevenZip, WalkSevenZip, kStructureOnly},
        {"rar", StartsRar, WalkRar},
        {"mp3", StartsMp3, WalkMp3},
    };
    return formats;
}

const CarvedFormat* FormatOfKind(const std::string& kind) {
    // The narrower kinds the walks tell, and the format each is found through.
    static const std::vector<std::pair<std::string, std::string>> narrower = {
        {"docx", "zip"}, {"xlsx", "zip"}, {"pptx", "zip"}, {"odt", "zip"}, {"ods", "zip"}, {"epub", "zip"},
        {"jar", "zip"},  {"apk", "zip"},  {"wav", "riff"}, {"avi", "riff"}, {"webp", "riff"}, {"cr2", "tif"},
        {"nef", "tif"},  {"arw", "tif"},  {"dng", "tif"},  {"doc", "ole"},  {"xls", "ole"},  {"ppt", "ole"},
        {"msg", "ole"},  {"mov", "mp4"},  {"m4a", "mp4"},  {"3gp", "mp4"},
    };
    // A kind that is no narrower one stays as it is: "nef" becomes "tif" and finds that entry,
    // "png" finds its own, and an unknown word matches none and gives null.
    std::string wide = kind;
    for (const auto& [narrow, format] : narrower)
        if (narrow == kind) wide = format;
    for (const CarvedFormat& f : CarvedFormats())
        if (wide == f.Kind) return &f;
    return nullptr;
}

std::string NameFromMetadata(const std::string& text) {
    std::string name;
    for (const char c : text) {
        // Unsigned, since a UTF-8 byte from 0x80 up would be negative in a signed char and pass
        // for a control character.
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += refused ? '_' : c;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (name.size() > 100) {
        // With a two-byte character at bytes 99 and 100, name[100] is a continuation byte, so the
        // cut moves back to 99 and drops the character whole.
        size_t cut = 100;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        name.resize(cut);
    }
    return name;
}

std::string AtByte(uint64_t offset) {
    std::string digits = std::to_string(offset), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: for 4107 that is at i = 1,
        // with three left, giving "4,107".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return "byte " + out;
}

}  // namespace vantrel
