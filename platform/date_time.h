#pragma once
// NTFS time stamps (100-nanosecond units since 1 January 1601 UTC) shown in
// the user's local time, in the user's short date and long time formats. The
// texts never hold '#', which separates the fields of a scan result.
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

// '#' separates the fields of a scan result: a locale's format may not bring one in.
inline std::string WithoutHash(std::string text) {
    for (char& c : text)
        if (c == '#') c = '-';
    return text;
}

}  // namespace vantrel::platform

namespace vantrel::platform {

// Reads back what FormatFileTime wrote: the day number of a short date, and
// the milliseconds since midnight of a long time; nullopt when the text does
// not parse.
std::optional<int64_t> ParseShortDate(const std::string& text);
std::optional<int64_t> ParseLongTime(const std::string& text);

}  // namespace vantrel::platform
