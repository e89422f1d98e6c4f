// The reading of a rescue map (GNU ddrescue's format) and the areas it leaves unrescued.
#include <cstddef>
#include <cstdint>
#include <string>

#include "disk/rescue_map.h"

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
    return 0;
}
