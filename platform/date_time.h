#pragma once
// NTFS time stamps (100-nanosecond units since 1 January 1601 UTC) shown in
// the user's local time, in the user's short date and long time formats.
// A '#' that a locale's format brings in is shown as '-', as it always was.
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::platform {

struct LocalDateTimeText {
    std::string date;
    std::string time;
};

// Empty texts for a time stamp that the calendar cannot show.
LocalDateTimeText FormatFileTime(int64_t fileTimeUtc);

// A strftime date format with its two-digit years made four ("%y", "%D").
inline std::string FourDigitYearFormat(const std::string& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char c = pattern[++i];
        out += c == 'y' ? std::string("%Y") : c == 'D' ? std::string("%m/%d/%Y") : std::string{'%', c};
    }
    return out;
}

// A Windows date picture ("dd.MM.yy") with its two-digit years made four;
// text in single quotes is left alone.
inline std::wstring FourDigitYearPicture(const std::wstring& picture) {
    std::wstring out;
    bool quoted = false;
    for (size_t i = 0; i < picture.size();) {
        if (picture[i] == L'\'') quoted = !quoted;
        if (quoted || picture[i] != L'y') {
            out += picture[i++];
            continue;
        }
        size_t run = 0;
        while (i + run < picture.size() && picture[i + run] == L'y') ++run;
        out += run <= 2 ? L"yyyy" : picture.substr(i, run);
        i += run;
    }
    return out;
}

inline std::string WithoutHash(std::string text) {
    for (char& c : text)
        if (c == '#') c = '-';
    return text;
}

inline constexpr int64_t kFileTimeTicksPerSecond = 10000000;
inline constexpr int64_t kFileTimeTicksPerDay = 86400 * kFileTimeTicksPerSecond;

// The same instant on the user's local clock, still counted from 1601: its
// day (divided by kFileTimeTicksPerDay) and its time of day (the remainder)
// are what the date and time texts show, so lists sort by them.
std::optional<int64_t> ToLocalFileTime(int64_t fileTimeUtc);

}  // namespace vantrel::platform
