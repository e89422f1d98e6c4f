#include <ctime>

#include "platform/date_time.h"

namespace vantrel::platform {
namespace {
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

std::string Format(const char* pattern, const std::tm& fields) {
    char buffer[128];
    size_t n = std::strftime(buffer, sizeof buffer, pattern, &fields);
    std::string out(buffer, n);
    for (char& c : out)
        if (c == '#') c = '-';
    return out;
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
