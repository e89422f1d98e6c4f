#pragma once
// The map file of a rescue made by GNU ddrescue (or by anything that writes
// its format): which areas of the image were rescued, which were tried and
// failed, and which were never tried. Lines of "pos size status" after a line
// of the rescue's own state; '#' begins a comment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/unreadable_areas.h"

namespace vantrel {

struct RescueMapArea {
    uint64_t Offset = 0;
    uint64_t Length = 0;
    // '+' rescued; '?' never tried; '*' not trimmed; '/' not scraped; '-' bad.
    char Status = '?';
    bool operator==(const RescueMapArea&) const = default;
};

struct RescueMap {
    uint64_t CurrentPosition = 0;
    char CurrentStatus = '?';
    int CurrentPass = 1;
    std::vector<RescueMapArea> Areas;  // in order, none overlapping
};

// nullopt with the reason (and its line) in *error when the text is no rescue map.
std::optional<RescueMap> ParseRescueMap(std::string_view text, std::string* error);

// The map as GNU ddrescue writes it: the comment lines given (each begun
// with "# " here), the rescue's state, then every area, in hexadecimal.
std::string FormatRescueMap(const RescueMap& map, const std::vector<std::string>& comments);

// The areas of an image of imageBytes that the map does not call rescued:
// every area of another status, and whatever the map does not reach.
std::vector<DriveStretch> UnrescuedAreas(const RescueMap& map, uint64_t imageBytes);

}  // namespace vantrel
