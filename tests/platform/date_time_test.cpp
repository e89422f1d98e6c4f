// File times shown with the year's four digits whatever the locale's format
// says: "06" cannot tell 1906 from 2006.
#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace vantrel::platform {
namespace {

TEST(DateTexts, TwoDigitYearsBecomeFour) {
    const std::pair<const char*, const char*> formats[] = {
        {"%m/%d/%y", "%m/%d/%Y"}, {"%d.%m.%Y", "%d.%m.%Y"}, {"%D", "%m/%d/%Y"}, {"%y%%y", "%Y%%y"}, {"%", "%"},
    };
    for (const auto& [given, made] : formats) EXPECT_EQ(FourDigitYearFormat(given), made) << given;
    const std::pair<const wchar_t*, const wchar_t*> pictures[] = {
        {L"dd.MM.yy", L"dd.MM.yyyy"}, {L"M/d/yyyy", L"M/d/yyyy"}, {L"d/M/y", L"d/M/yyyy"},
        {L"yy-MM-dd 'yy'", L"yyyy-MM-dd 'yy'"}, {L"yyyyy", L"yyyyy"},
    };
    for (const auto& [given, made] : pictures) EXPECT_EQ(FourDigitYearPicture(given), made);
}

// The 2006 a file was last written in, as the list shows it.
TEST(DateTexts, AFileTimeShowsItsWholeYear) {
    const int64_t may2006 = (1147824000LL + 11644473600LL) * 10000000LL;  // 2006-05-17 00:00 UTC
    const LocalDateTimeText text = FormatFileTime(may2006 + 12 * 3600 * 10000000LL);
    EXPECT_NE(text.date.find("2006"), std::string::npos) << text.date;
    EXPECT_FALSE(text.time.empty());
    EXPECT_TRUE(FormatFileTime(-1).date.empty());
}

}  // namespace
}  // namespace vantrel::platform
