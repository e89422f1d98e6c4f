/*
 * Checks the record of which bytes of a source have which status, kept as a list of areas that
 * covers the source from 0 to its size. Each test starts from a new status, in which everything is
 * '?', sets some stretches and then reads back areas, searches or sums. In the table of steps all
 * rows act on one status, so each expected list builds on the rows before it. The last test also
 * sends the areas through the map's text form and back.
 */
#include "imaging/rescue_status.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Areas = std::vector<RescueMapArea>;

TEST(RescueStatus, AreasSplitAndJoinAsStatusesAreSet) {
    struct Step {
        uint64_t offset, length;
        char status;
        Areas after;
    } steps[] = {
        {100, 50, '+', {{0, 100, '?'}, {100, 50, '+'}, {150, 850, '?'}}},
        {150, 50, '+', {{0, 100, '?'}, {100, 100, '+'}, {200, 800, '?'}}},   // joins the area before
        {50, 50, '+', {{0, 50, '?'}, {50, 150, '+'}, {200, 800, '?'}}},      // joins the area after
        {120, 10, '-', {{0, 50, '?'}, {50, 70, '+'}, {120, 10, '-'}, {130, 70, '+'}, {200, 800, '?'}}},
        {120, 10, '+', {{0, 50, '?'}, {50, 150, '+'}, {200, 800, '?'}}},     // three become one
        {0, 5000, '*', {{0, 1000, '*'}}},                                    // cut to the size
        {999, 1, '+', {{0, 999, '*'}, {999, 1, '+'}}},
        {2000, 1, '-', {{0, 999, '*'}, {999, 1, '+'}}},                      // past the end: nothing
    };
    RescueStatus status(1000);
    for (const Step& step : steps) {
        status.Set(step.offset, step.length, step.status);
        EXPECT_EQ(status.AllAreas(), step.after) << step.offset << "+" << step.length << " " << step.status;
    }
}

TEST(RescueStatus, FindsTheFirstAndLastAreaOfAStatusWithinAStretch) {
    RescueStatus status(1000);
    status.Set(100, 100, '+');
    status.Set(400, 100, '+');
    EXPECT_EQ(status.FirstWithin(0, 1000, '+'), (DriveStretch{100, 100}));
    EXPECT_EQ(status.FirstWithin(150, 1000, '+'), (DriveStretch{150, 50}));
    // The first two arguments are a start and an end, not a length, and what is found is cut to
    // them: 400 to 500 becomes 400 to 450.
    EXPECT_EQ(status.FirstWithin(200, 450, '+'), (DriveStretch{400, 50}));
    EXPECT_EQ(status.FirstWithin(500, 1000, '+'), std::nullopt);
    EXPECT_EQ(status.LastWithin(0, 1000, '+'), (DriveStretch{400, 100}));
    EXPECT_EQ(status.LastWithin(0, 450, '+'), (DriveStretch{400, 50}));
    // The end is exclusive, so the area that starts at 400 is not found.
    EXPECT_EQ(status.LastWithin(0, 400, '+'), (DriveStretch{100, 100}));
    EXPECT_EQ(status.LastWithin(200, 400, '+'), std::nullopt);
    EXPECT_EQ(status.LastWithin(0, 1000, '?'), (DriveStretch{500, 500}));
    // 50 bytes from 150 to 200 and 50 from 400 to 450.
    EXPECT_EQ(status.BytesWithin(150, 450, '+'), 100u);
    EXPECT_EQ(status.Bytes('?'), 800u);
    EXPECT_EQ(status.Areas('?'), 3u);
}

TEST(RescueStatus, AMapIsReadBackAsItWasWrittenAndCutToTheSource) {
    RescueStatus status(4096);
    status.Set(512, 1024, '+');
    status.Set(2048, 512, '-');
    RescueMap map;
    map.Areas = status.AllAreas();
    std::string why;
    const std::optional<RescueMap> read = ParseRescueMap(FormatRescueMap(map, {"a comment"}), &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(RescueStatus::FromMap(*read, 4096).AllAreas(), status.AllAreas());
    // A map of a larger source is cut; one of a smaller leaves the rest never tried.
    EXPECT_EQ(RescueStatus::FromMap(*read, 1024).AllAreas(), (Areas{{0, 512, '?'}, {512, 512, '+'}}));
    // The last area starts at 2048 + 512 = 2560, and the untried tail of the map joins the added
    // bytes: 8192 - 2560 = 5632.
    EXPECT_EQ(RescueStatus::FromMap(*read, 8192).AllAreas().back(), (RescueMapArea{2560, 5632, '?'}));
}

}  // namespace
}  // namespace vantrel
