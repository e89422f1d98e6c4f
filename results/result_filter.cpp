/*
 * Builds a filter from typed texts and tests found files against it. FromText parses each text
 * that is not empty and stops at the first bad one, naming its option in the reason. Matches lets
 * a file through only when it passes every part that is set.
 */
#include "results/result_filter.h"

#include <cstdio>

namespace vantrel {
namespace {

std::optional<int64_t> ParseSize(const std::string& text) {
    size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used);
    } catch (...) {
        // std::stoull throws both when there are no digits and when the number is too large;
        // either way the text is no size.
        return std::nullopt;
    }
    const std::string unit = text.substr(used);
    // The unit becomes a shift: "300K" is 300 shifted by 10, or 307200 bytes.
    unsigned shift = 0;
    if (unit == "K" || unit == "k" || unit == "KB" || unit == "KiB") shift = 10;
    else if (unit == "M" || unit == "MB" || unit == "MiB") shift = 20;
    else if (unit == "G" || unit == "GB" || unit == "GiB") shift = 30;
    else if (!unit.empty()) return std::nullopt;
    // Checked before shifting, so the result is at most 2^62 and fits the signed type. With G the
    // largest number let through is 2^32.
    if (value > (uint64_t{1} << (62 - shift))) return std::nullopt;
    return static_cast<int64_t>(value << shift);
}

// YYYY-MM-DD at midnight UTC as an NTFS file time (100 ns since 1601).
std::optional<int64_t> ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    // The closing %c catches anything after the day: "2024-05-01x" fills four fields, not three,
    // and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 || year < 1601 || month < 1 ||
        month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Days since 1970-01-01 by the civil calendar.
    const int y = year - (month <= 2);
    // Years are counted from March, which puts the leap day last. For 2024-03-01, era is 5, yoe
    // 24, doy 0 and doe 8766, giving 19783 days.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    // Moves the start from 1970 back to 1601, 11644473600 seconds earlier, then turns seconds into
    // 100 ns steps.
    return (days * 86400 + 11644473600LL) * 10000000LL;
}

}  // namespace

std::optional<ResultFilter> ResultFilter::FromText(const std::string& name, const std::string& minSize,
                                                   const std::string& maxSize, const std::string& since,
                                                   bool recoverableOnly, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    ResultFilter filter;
    if (!name.empty()) {
        // A plain "report" is searched as "*report*", while "*.jpg" is used as typed and has to
        // fit the whole name.
        const bool mask = name.find_first_of("*?") != std::string::npos;
        std::string why;
        filter.name_ = util::FileMask::Compile(mask ? name : "*" + name + "*", &why);
        if (!filter.name_) return fail("--name: " + why);
    }
    if (!minSize.empty() && !(filter.minSize_ = ParseSize(minSize))) return fail("--min-size: a size such as 4096, 300K, 2M or 1G, not '" + minSize + "'");
    if (!maxSize.empty() && !(filter.maxSize_ = ParseSize(maxSize))) return fail("--max-size: a size such as 4096, 300K, 2M or 1G, not '" + maxSize + "'");
    if (!since.empty() && !(filter.since_ = ParseDate(since))) return fail("--since: a date as YYYY-MM-DD, not '" + since + "'");
    filter.recoverableOnly_ = recoverableOnly;
    return filter;
}

bool ResultFilter::FiltersAnything() const {
    return name_ || minSize_ || maxSize_ || since_ || recoverableOnly_ || deletedOnly_ ||
           typeGroup_ != FileTypeGroup::Any;
}

bool ResultFilter::Matches(const FoundFile& file) const {
    if (name_ && !name_->Matches(file.Name)) return false;
    // Both size bounds and the date are inclusive: a file of exactly the minimum size passes.
    if (minSize_ && file.Size < *minSize_) return false;
    if (maxSize_ && file.Size > *maxSize_) return false;
    if (since_ && file.Times.Modified < *since_) return false;
    if (recoverableOnly_ && file.RecoverablePercent != 100) return false;
    if (deletedOnly_ && !file.Deleted) return false;
    if (typeGroup_ != FileTypeGroup::Any && TypeGroupOf(file.Name) != typeGroup_) return false;
    return true;
}

}  // namespace vantrel
