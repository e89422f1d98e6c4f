#include <ctime>

#include "platform/date_time.h"

namespace vantrel::platform {
namespace {
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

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
    // %x and %X are the locale's date and time formats (LC_TIME).
    return {Format("%x", fields), Format("%X", fields)};
}

}  // namespace vantrel::platform

namespace vantrel::platform {

std::optional<int64_t> ParseShortDate(const std::string& text) {
    std::tm fields{};
    const char* end = strptime(text.c_str(), "%x", &fields);
    if (!end || *end) return std::nullopt;
    fields.tm_hour = 12;
    return static_cast<int64_t>(timegm(&fields) / 86400);
}

std::optional<int64_t> ParseLongTime(const std::string& text) {
    std::tm fields{};
    const char* end = strptime(text.c_str(), "%X", &fields);
    if (!end || *end) return std::nullopt;
    return (fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec) * int64_t{1000};
}

}  // namespace vantrel::platform
