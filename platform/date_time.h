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
