// The filters on what a scan found: each lets through what it says, and a
// malformed one is refused with its option's name.
#include <gtest/gtest.h>

#include "results/result_filter.h"

namespace vantrel {
namespace {

// The tests here make filters from the option texts with ResultFilter::FromText, then ask Matches
// about found files built in memory. FromText gives back either a filter or nothing plus an error
// text, so the tests check for a filter before using it or check that the error leads with the
// option. Later tests cover the grouping by extension and the two settings changed on a finished
// filter, deleted only and type group.
FoundFile File(const char* name, int64_t size, int64_t modified, int recoverable = 100) {
    FoundFile file{name, 0, size, {}};
    file.Times.Modified = modified;
    file.RecoverablePercent = recoverable;
    return file;
}

// Times count 100-nanosecond ticks, so a day is 86,400 seconds times 10,000,000.
constexpr int64_t kDay = 864000000000LL;
constexpr int64_t k2024 = 133485408000000000LL;  // 2024-01-01 00:00 UTC

TEST(ResultFilter, EachFilterLetsThroughWhatItSays) {
    // The two samples sit on opposite sides of the limits below: 307,200 bytes is exactly 300K,
    // the photo is 3 MiB, and its date falls one day before 2024-01-01.
    const FoundFile report = File("Quarterly Report.xlsx", 300 * 1024, k2024 + 10 * kDay);
    const FoundFile photo = File("IMG_0001.JPG", 3 << 20, k2024 - kDay, 60);
    struct Case {
        const char *name, *min, *max, *since;
        bool recoverableOnly, report, photo;
    } cases[] = {
        {"", "", "", "", false, true, true},
        {"report", "", "", "", false, true, false},   // a part of the name, letter case aside
        {"img_*.jpg", "", "", "", false, false, true},  // a mask
        {"", "1M", "", "", false, false, true},
        {"", "", "300K", "", false, true, false},       // at most: 300 KiB itself passes
        {"", "", "", "2024-01-01", false, true, false},  // modified on or after
        {"", "", "", "", true, true, false},
        {"", "100", "4G", "1999-12-31", false, true, true},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto filter = ResultFilter::FromText(c.name, c.min, c.max, c.since, c.recoverableOnly, &error);
        // Stops the test here on a refused filter, since the next lines dereference it.
        ASSERT_TRUE(filter) << error;
        EXPECT_EQ(filter->Matches(report), c.report) << c.name << c.min << c.max << c.since;
        EXPECT_EQ(filter->Matches(photo), c.photo) << c.name << c.min << c.max << c.since;
    }
}

TEST(ResultFilter, MalformedFiltersAreRefused) {
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"[abc", "", "", ""}, "--name"},    {{"", "12X", "", ""}, "--min-size"}, {{"", "", "-1", ""}, "--max-size"},
        {{"", "", "", "2024-13-01"}, "--since"}, {{"", "", "", "yesterday"}, "--since"},
    };
    for (const auto& [texts, option] : bad) {
        std::string error;
        EXPECT_FALSE(ResultFilter::FromText(texts[0], texts[1], texts[2], texts[3], false, &error)) << option;
        // rfind with position 0 can match only at the start, so the message must begin with the
        // option's name, not merely contain it.
        EXPECT_EQ(error.rfind(option, 0), 0u) << error;
    }
}

TEST(ResultFilter, TypeGroupsGoByExtensionLetterCaseAside) {
    // The text after the last dot decides: backup.tar.gz goes by gz, and .jpg.unknownext is not a
    // picture. An empty extension or none gives Other.
    const std::pair<const char*, FileTypeGroup> cases[] = {
        {"IMG_0001.JPG", FileTypeGroup::Pictures}, {"scan.tiff", FileTypeGroup::Pictures},
        {"Budget.xlsx", FileTypeGroup::Documents}, {"notes.txt", FileTypeGroup::Documents},
        {"backup.tar.gz", FileTypeGroup::Archives}, {"song.Mp3", FileTypeGroup::Audio},
        {"clip.mkv", FileTypeGroup::Video},         {"a.zst", FileTypeGroup::Archives},  // the table's last entry
        {"x.3gp", FileTypeGroup::Video},            // and its first
        {"setup.exe", FileTypeGroup::Other},        {"README", FileTypeGroup::Other},
        {"trailing.", FileTypeGroup::Other},        {".jpg.unknownext", FileTypeGroup::Other},
    };
    for (const auto& [name, group] : cases) EXPECT_EQ(TypeGroupOf(name), group) << name;
}

TEST(ResultFilter, QuickFiltersOfTheResultsWindow) {
    FoundFile photo = File("IMG_0001.JPG", 3 << 20, k2024);
    FoundFile existing = File("Budget.xlsx", 1000, k2024);
    existing.Deleted = false;
    ResultFilter filter = *ResultFilter::FromText("", "", "", "", false, nullptr);
    EXPECT_FALSE(filter.FiltersAnything());
    filter.SetDeletedOnly(true);
    EXPECT_TRUE(filter.FiltersAnything());
    EXPECT_TRUE(filter.Matches(photo));
    EXPECT_FALSE(filter.Matches(existing));
    // Switched off first, or the file that still exists would be refused whatever its type.
    filter.SetDeletedOnly(false);
    filter.SetTypeGroup(FileTypeGroup::Documents);
    EXPECT_FALSE(filter.Matches(photo));
    EXPECT_TRUE(filter.Matches(existing));
    // Other is a group of its own, not the absence of a type filter, so a document fails it.
    filter.SetTypeGroup(FileTypeGroup::Other);
    EXPECT_FALSE(filter.Matches(existing));
}

}  // namespace
}  // namespace vantrel
