#include <windows.h>

#include "platform/date_time.h"

namespace vantrel::platform {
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
    return {WithoutHash(date), WithoutHash(time)};
}

}  // namespace vantrel::platform

namespace vantrel::platform {

std::optional<int64_t> ToLocalFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return std::nullopt;
    FILETIME utc{static_cast<DWORD>(fileTimeUtc & 0xFFFFFFFF), static_cast<DWORD>(fileTimeUtc >> 32)};
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) return std::nullopt;
    return static_cast<int64_t>((static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

}  // namespace vantrel::platform
