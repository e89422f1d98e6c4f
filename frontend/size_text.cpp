#include "frontend/size_text.h"

namespace vantrel {

std::string SizeText(int64_t bytes, const SizeUnits& units) {
    if (bytes < 1024) return std::to_string(bytes < 0 ? 0 : bytes) + " " + units.Bytes;
    const std::string* names[] = {&units.KB, &units.MB, &units.GB, &units.TB};
    // Tenths of the unit, rounded; a value that rounds up to 1024 of a unit
    // is shown as 1 of the next.
    size_t unit = 0;
    double value = static_cast<double>(bytes) / 1024.0;
    while (unit + 1 < std::size(names) && value >= 1023.5) {
        value /= 1024.0;
        ++unit;
    }
    const uint64_t tenths = static_cast<uint64_t>(value * 10.0 + 0.5);
    if (tenths >= 100 || tenths % 10 == 0) return std::to_string((tenths + 5) / 10) + " " + *names[unit];
    return std::to_string(tenths / 10) + units.DecimalPoint + std::to_string(tenths % 10) + " " + *names[unit];
}

}  // namespace vantrel
