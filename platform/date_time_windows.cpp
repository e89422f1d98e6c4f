#include <windows.h>

#include "platform/date_time.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
LocalDateTimeText FormatFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return {};
    FILETIME utc{static_cast<DWORD>(fileTimeUtc & 0xFFFFFFFF), static_cast<DWORD>(fileTimeUtc >> 32)};
    FILETIME local{};
    SYSTEMTIME fields{};
    // The zone rules in force now, as FileTimeToLocalFileTime applies them.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) return {};
    wchar_t date[128] = {}, time[128] = {};
    // The user's short date format, the year always with its four digits:
    // "06" could be 1906 or 2006.
    wchar_t shortDate[80] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate, 80)) return {};
    const std::wstring format = FourDigitYearPicture(shortDate);
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, 0, &fields, format.c_str(), date, 128)) return {};
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &fields, nullptr, time, 128)) return {};
    return {WithoutHash(Utf8(date)), WithoutHash(Utf8(time))};
}

}  // namespace vantrel::platform

namespace vantrel::platform {

std::optional<int64_t> ToLocalFileTime(int64_t fileTimeUtc) {
    if (fileTimeUtc < 0) return std::nullopt;
    FILETIME utc{static_cast<DWORD>(fileTimeUtc & 0xFFFFFFFF), static_cast<DWORD>(fileTimeUtc >> 32)};
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) return std::nullopt;
    // The high half is widened first, because a 32-bit value cannot be shifted by 32.
    return static_cast<int64_t>((static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}

}  // namespace vantrel::platform
