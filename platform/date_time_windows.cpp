#include <windows.h>

#include "platform/date_time.h"

namespace vantrel::platform {
namespace {
std::string Clean(const char* text) {
    std::string out(text);
    for (char& c : out)
        if (c == '#') c = '-';
    return out;
}
}  // namespace

LocalDateTimeText FormatFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return {};
    FILETIME utc{static_cast<DWORD>(fileTimeUtc & 0xFFFFFFFF), static_cast<DWORD>(fileTimeUtc >> 32)};
    FILETIME local{};
    SYSTEMTIME fields{};
    // The zone rules in force now, as FileTimeToLocalFileTime applies them.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) return {};
    char date[128] = {}, time[128] = {};
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &fields, nullptr, date, sizeof date)) return {};
    if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &fields, nullptr, time, sizeof time)) return {};
    return {Clean(date), Clean(time)};
}

}  // namespace vantrel::platform
