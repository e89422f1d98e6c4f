#pragma once
// NTFS time stamps (100-nanosecond units since 1 January 1601 UTC) shown in
// the user's local time, in the user's short date and long time formats. The
// texts never hold '#', which separates the fields of a scan result.
#include <cstdint>
#include <string>

namespace vantrel::platform {

struct LocalDateTimeText {
    std::string date;
    std::string time;
};

// Empty texts for a time stamp that the calendar cannot show.
LocalDateTimeText FormatFileTime(int64_t fileTimeUtc);

}  // namespace vantrel::platform
