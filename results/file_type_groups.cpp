/*
 * Sorts file names into groups by the text after their last dot; the content of the file plays no
 * part. TypeGroupOf cuts out that extension, lowers its ASCII letters and looks it up in
 * kExtensions by binary search. That search relies on the table being in ascending order, which
 * SortedByExtension checks while compiling, so a misplaced row stops the build instead of hiding
 * entries. Nothing is kept between calls.
 */
#include "results/file_type_groups.h"

#include <algorithm>
#include <array>
#include <string>

namespace vantrel {
namespace {

// One row of the table. The extension is written without its dot and in lower case, because the
// name's extension is lowered before the search and a capital in a row would never match. It also
// has to fit the length limit in TypeGroupOf.
struct ExtensionGroup {
    std::string_view extension;
    FileTypeGroup group;
};

// Sorted by extension, lower case.
constexpr std::array kExtensions = {
    ExtensionGroup{"3gp", FileTypeGroup::Video},      ExtensionGroup{"7z", FileTypeGroup::Archives},
    ExtensionGroup{"aac", FileTypeGroup::Audio},      ExtensionGroup{"aif", FileTypeGroup::Audio},
    ExtensionGroup{"aiff", FileTypeGroup::Audio},     ExtensionGroup{"arw", FileTypeGroup::Pictures},
    ExtensionGroup{"avi", FileTypeGroup::Video},      ExtensionGroup{"bmp", FileTypeGroup::Pictures},
    ExtensionGroup{"bz2", FileTypeGroup::Archives},   ExtensionGroup{"cab", FileTypeGroup::Archives},
    ExtensionGroup{"cr2", FileTypeGroup::Pictures},   ExtensionGroup{"csv", FileTypeGroup::Documents},
    ExtensionGroup{"dng", FileTypeGroup::Pictures},   ExtensionGroup{"doc", FileTypeGroup::Documents},
    ExtensionGroup{"docm", FileTypeGroup::Documents}, ExtensionGroup{"docx", FileTypeGroup::Documents},
    ExtensionGroup{"epub", FileTypeGroup::Documents}, ExtensionGroup{"flac", FileTypeGroup::Audio},
    ExtensionGroup{"flv", FileTypeGroup::Video},      ExtensionGroup{"gif", FileTypeGroup::Pictures},
    ExtensionGroup{"gz", FileTypeGroup::Archives},    ExtensionGroup{"heic", FileTypeGroup::Pictures},
    ExtensionGroup{"htm", FileTypeGroup::Documents},  ExtensionGroup{"html", FileTypeGroup::Documents},
    ExtensionGroup{"ico", FileTypeGroup::Pictures},   ExtensionGroup{"iso", FileTypeGroup::Archives},
    ExtensionGroup{"jpeg", FileTypeGroup::Pictures},  ExtensionGroup{"jpg", FileTypeGroup::Pictures},
    ExtensionGroup{"key", FileTypeGroup::Documents},  ExtensionGroup{"m4a", FileTypeGroup::Audio},
    ExtensionGroup{"m4v", FileTypeGroup::Video},      ExtensionGroup{"md", FileTypeGroup::Documents},
    ExtensionGroup{"mid", FileTypeGroup::Audio},      ExtensionGroup{"mkv", FileTypeGroup::Video},
    ExtensionGroup{"mov", FileTypeGroup::Video},      ExtensionGroup{"mp3", FileTypeGroup::Audio},
    ExtensionGroup{"mp4", FileTypeGroup::Video},      ExtensionGroup{"mpeg", FileTypeGroup::Video},
    ExtensionGroup{"mpg", FileTypeGroup::Video},      ExtensionGroup{"nef", FileTypeGroup::Pictures},
    ExtensionGroup{"odp", FileTypeGroup::Documents},  ExtensionGroup{"ods", FileTypeGroup::Documents},
    ExtensionGroup{"odt", FileTypeGroup::Documents},  ExtensionGroup{"oga", FileTypeGroup::Audio},
    ExtensionGroup{"ogg", FileTypeGroup::Audio},      ExtensionGroup{"ogv", FileTypeGroup::Video},
    ExtensionGroup{"one", FileTypeGroup::Documents},  ExtensionGroup{"opus", FileTypeGroup::Audio},
    ExtensionGroup{"pages", FileTypeGroup::Documents}, ExtensionGroup{"pdf", FileTypeGroup::Documents},
    ExtensionGroup{"png", FileTypeGroup::Pictures},   ExtensionGroup{"ppt", FileTypeGroup::Documents},
    ExtensionGroup{"pptx", FileTypeGroup::Documents}, ExtensionGroup{"psd", FileTypeGroup::Pictures},
    ExtensionGroup{"pst", FileTypeGroup::Documents},  ExtensionGroup{"rar", FileTypeGroup::Archives},
    ExtensionGroup{"raw", FileTypeGroup::Pictures},   ExtensionGroup{"rtf", FileTypeGroup::Documents},
    ExtensionGroup{"svg", FileTypeGroup::Pictures},   ExtensionGroup{"tar", FileTypeGroup::Archives},
    ExtensionGroup{"tgz", FileTypeGroup::Archives},   ExtensionGroup{"tif", FileTypeGroup::Pictures},
    ExtensionGroup{"tiff", FileTypeGroup::Pictures},  ExtensionGroup{"txt", FileTypeGroup::Documents},
    ExtensionGroup{"vob", FileTypeGroup::Video},      ExtensionGroup{"wav", FileTypeGroup::Audio},
    ExtensionGroup{"webm", FileTypeGroup::Video},     ExtensionGroup{"webp", FileTypeGroup::Pictures},
    ExtensionGroup{"wma", FileTypeGroup::Audio},      ExtensionGroup{"wmv", FileTypeGroup::Video},
    ExtensionGroup{"wpd", FileTypeGroup::Documents},  ExtensionGroup{"xls", FileTypeGroup::Documents},
    ExtensionGroup{"xlsm", FileTypeGroup::Documents}, ExtensionGroup{"xlsx", FileTypeGroup::Documents},
    ExtensionGroup{"xml", FileTypeGroup::Documents},  ExtensionGroup{"xz", FileTypeGroup::Archives},
    ExtensionGroup{"zip", FileTypeGroup::Archives},   ExtensionGroup{"zst", FileTypeGroup::Archives},
};

// Compares each row with the one before it, by byte value: digits come before letters, and a short
// extension before a longer one that starts with it, as in "doc", "docm", "docx". The comparison
// is strict, so an extension listed twice fails as well, and no extension can stand in two groups.
constexpr bool SortedByExtension() {
    for (size_t i = 1; i < kExtensions.size(); ++i)
        if (!(kExtensions[i - 1].extension < kExtensions[i].extension)) return false;
    return true;
}
static_assert(SortedByExtension(), "the extension table is searched by halves");

}  // namespace

// For "backup.tar.GZ" only the part after the last dot counts: "GZ" is lowered to "gz" and gives
// Archives. A name that is nothing but an extension, such as ".gif", is still taken by it and
// gives Pictures.
FileTypeGroup TypeGroupOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Turns away names without a dot, names ending in one, and extensions of more than five
    // characters. The longest in the table is "pages", so "a.backup" with its six cannot match; a
    // longer row would need this limit raised. The npos test has to come first, since npos + 1
    // wraps to 0 and the sums after it would mean nothing.
    if (dot == std::string_view::npos || dot + 1 == name.size() || name.size() - dot - 1 > 5) return FileTypeGroup::Other;
    std::string extension(name.substr(dot + 1));
    // Only A to Z are changed, whatever the locale. Other bytes, such as those of accented
    // letters, stay as they are and match no row.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Finds the first row not below the extension, which need not be equal to it: "jpe" lands on
    // "jpeg".
    const auto it = std::lower_bound(kExtensions.begin(), kExtensions.end(), extension,
                                     [](const ExtensionGroup& e, const std::string& x) { return e.extension < x; });
    // Past the last row there is nothing to read, as for "zzz", so the end is tested before the
    // row is looked at. The test for equality then turns away near misses like "jpe".
    return it != kExtensions.end() && it->extension == extension ? it->group : FileTypeGroup::Other;
}

}  // namespace vantrel
