#include <windows.h>

#include <vector>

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
namespace {

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') value = (value < 0 ? 0 : value * 10) + (c - '0');
        else if (value >= 0) {
            out.push_back(value);
            value = -1;
        }
    }
    if (value >= 0) out.push_back(value);
    return out;
}

}  // namespace

std::optional<int64_t> ParseShortDate(const std::string& text) {
    // The fields stand in the order of the user's short date pattern (d, M, y).
    char pattern[80] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, sizeof pattern);
    std::string order;
    for (char c : std::string(pattern))
        if ((c == 'd' || c == 'M' || c == 'y') && (order.empty() || order.back() != c)) order += c;
    std::vector<int> n = Numbers(text);
    if (n.size() != 3 || order.size() != 3) return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) (order[i] == 'd' ? day : order[i] == 'M' ? month : year) = n[i];
    if (year < 100) year += 2000;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft)) return std::nullopt;
    int64_t t = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return t / 864000000000LL;
}

std::optional<int64_t> ParseLongTime(const std::string& text) {
    std::vector<int> n = Numbers(text);
    if (n.size() < 2 || n.size() > 3) return std::nullopt;
    int hour = n[0];
    bool pm = text.find("PM") != std::string::npos || text.find("pm") != std::string::npos;
    bool am = text.find("AM") != std::string::npos || text.find("am") != std::string::npos;
    if (pm && hour < 12) hour += 12;
    if (am && hour == 12) hour = 0;
    return (hour * 3600 + n[1] * 60 + (n.size() == 3 ? n[2] : 0)) * int64_t{1000};
}

}  // namespace vantrel::platform
