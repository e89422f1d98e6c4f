// Rescue maps as GNU ddrescue writes them, and the areas they leave unrescued.
#include <gtest/gtest.h>

#include "disk/rescue_map.h"

namespace vantrel {
namespace {

// The four areas follow one another without a gap and end at 0x0230F800 + 0x01DF0800 = 0x04100000.
// Only the '+' area counts as rescued, so with an image 4096 bytes longer than that, one stretch
// runs from 0x0230F200 to the image's end.
TEST(RescueMap, ReadsWhatDdrescueWrites) {
    const char* text =
        "# Mapfile. Created by GNU ddrescue version 1.27\n"
        "# Command line: ddrescue -d -b 512 /dev/sdb disk.img disk.img.map\n"
        "# current_pos  current_status  current_pass\n"
        "0x0230F600     +               1\n"
        "#      pos        size  status\n"
        "0x00000000  0x0230F200  +\n"
        "0x0230F200  0x00000400  -\n"
        "0x0230F600  0x00000200  *\n"
        "0x0230F800  0x01DF0800  ?\n";
    std::string error;
    const std::optional<RescueMap> map = ParseRescueMap(text, &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->CurrentPosition, 0x0230F600u);
    EXPECT_EQ(map->CurrentStatus, '+');
    EXPECT_EQ(map->CurrentPass, 1);
    ASSERT_EQ(map->Areas.size(), 4u);
    EXPECT_EQ(map->Areas[1], (RescueMapArea{0x0230F200, 0x400, '-'}));
    // Bad, untrimmed and untried areas join into one; past the map's end nothing was rescued either.
    EXPECT_EQ(UnrescuedAreas(*map, 0x04100000 + 4096),
              (std::vector<DriveStretch>{{0x0230F200, 0x04100000 + 4096 - 0x0230F200}}));
    // An image shorter than the map: cut to it.
    EXPECT_EQ(UnrescuedAreas(*map, 0x0230F300), (std::vector<DriveStretch>{{0x0230F200, 0x100}}));
    // The state line of ddrescue before 1.21 has no pass.
    EXPECT_TRUE(ParseRescueMap("0x0 ?\n0x0 0x200 +\n", &error));
}

// Plain decimal numbers are taken as well as hexadecimal ones, and a null error pointer is
// accepted. The areas cover 0 to 512 and 1024 to 1536, so in an image of 2048 bytes the hole at
// 512 and the tail at 1536 are both unrescued, and stay two stretches because a rescued area parts
// them.
TEST(RescueMap, GapsBetweenAreasWereNeverRescued) {
    const std::optional<RescueMap> map = ParseRescueMap("0 +\n0 512 +\n1024 512 +\n", nullptr);
    ASSERT_TRUE(map);
    EXPECT_EQ(UnrescuedAreas(*map, 2048), (std::vector<DriveStretch>{{512, 512}, {1536, 512}}));
}

TEST(RescueMap, TextThatIsNoMapIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "no rescue's state"},
        {"# only comments\n", "no rescue's state"},
        {"0x0 X 1\n", "line 1: the rescue's state cannot be read"},
        {"0x0 + 9\n", "line 1: the rescue's pass"},
        {"0x0 +\n0x0 0x200\n", "line 2: an area is three fields"},
        {"0x0 +\n0x0 0x200 +\n0x100 0x200 -\n", "line 3: an area before the end"},
        {"0x0 +\n0x0 0x0 +\n", "line 2: an area of no bytes"},
        {"0x0 +\n0xFFFFFFFFFFFFFF00 0x200 +\n", "past the largest position"},
        {"0x0 +\n-5 0x200 +\n", "line 2: an area cannot be read"},
        {"0x0 +\n0x0 0x200 x\n", "line 2: an area cannot be read"},
        {"0x0 +\n0x0 0x1zz +\n", "line 2: an area cannot be read"},
        {"0x0 +\n0x0 0x100000000000000000 +\n", "line 2: an area cannot be read"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // search below.
        std::string error;
        EXPECT_FALSE(ParseRescueMap(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace vantrel
