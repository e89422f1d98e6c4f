// The reading of a rescue map (GNU ddrescue's format), the areas it leaves
// unrescued, its writing back, and an imaging run's status made from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/rescue_map.h"
#include "imaging/rescue_status.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<RescueMap> map = ParseRescueMap(text, &error);
    if (!map) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // Areas come in order, none overlapping, none empty, none past the largest position.
    for (size_t i = 0; i < map->Areas.size(); ++i) {
        const RescueMapArea& a = map->Areas[i];
        if (a.Length == 0 || a.Offset > UINT64_MAX - a.Length) __builtin_trap();
        if (i > 0 && a.Offset < map->Areas[i - 1].Offset + map->Areas[i - 1].Length) __builtin_trap();
    }
    // The unrescued areas of an image lie inside it, in order, apart.
    for (uint64_t imageBytes : {uint64_t{0}, uint64_t{4096}, uint64_t{1} << 40, UINT64_MAX}) {
        uint64_t end = 0;
        for (const DriveStretch& s : UnrescuedAreas(*map, imageBytes)) {
            if (s.Length == 0 || s.Offset < end || s.Length > imageBytes || s.Offset > imageBytes - s.Length) __builtin_trap();
            end = s.Offset + s.Length;
        }
    }
    // Written back and read again, the map holds the same areas.
    std::string why;
    const std::optional<RescueMap> again = ParseRescueMap(FormatRescueMap(*map, {"fuzz"}), &why);
    if (!again || again->Areas != map->Areas) __builtin_trap();
    // An imaging run's status from it covers its source whole, area after area, neighbours of one status joined.
    for (uint64_t sourceBytes : {uint64_t{1}, uint64_t{4096}, uint64_t{1} << 40}) {
        uint64_t at = 0;
        char last = 0;
        for (const RescueMapArea& a : RescueStatus::FromMap(*map, sourceBytes).AllAreas()) {
            if (a.Offset != at || a.Length == 0 || a.Status == last) __builtin_trap();
            at += a.Length;
            last = a.Status;
        }
        if (at != sourceBytes) __builtin_trap();
    }
    return 0;
}
