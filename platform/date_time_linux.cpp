/*
 * Converts NTFS time stamps to local time through localtime_r, as text or as a shifted tick count.
 * Both ways refuse negative stamps and use the zone offset in force at that instant.
 */
#include <langinfo.h>

#include <ctime>
#include <string>

#include "platform/date_time.h"

namespace vantrel::platform {
namespace {
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

// strftime returns 0 when the text does not fit the buffer, which gives an empty string.
std::string Format(const char* pattern, const std::tm& fields) {
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &fields);
    return WithoutHash(std::string(buffer, n));
}
}  // namespace


LocalDateTimeText FormatFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return {};
    std::time_t seconds = static_cast<std::time_t>(fileTimeUtc / 10000000 - kUnixEpochInFileTimeSeconds);
    std::tm fields{};
    if (!localtime_r(&seconds, &fields)) return {};
    // The locale's date and time formats (LC_TIME), the year always with
    // its four digits: "06" could be 1906 or 2006.
    return {Format(FourDigitYearFormat(nl_langinfo(D_FMT)).c_str(), fields), Format("%X", fields)};
}

}  // namespace vantrel::platform

namespace vantrel::platform {

std::optional<int64_t> ToLocalFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return std::nullopt;
    std::time_t seconds = static_cast<std::time_t>(fileTimeUtc / 10000000 - kUnixEpochInFileTimeSeconds);
    std::tm fields{};
    if (!localtime_r(&seconds, &fields)) return std::nullopt;
    // Added to the full stamp, so fractions of a second survive; one hour east of UTC adds 3600 *
    // 10000000 ticks.
    return fileTimeUtc + static_cast<int64_t>(fields.tm_gmtoff) * 10000000;
}

}  // namespace vantrel::platform
