#pragma once
// File sizes as people read them: "312 bytes", "1.4 MB", "312 KB" (powers of
// 1024, as Windows counts them), in the words of the language file and with
// the decimal point of the user's locale.
#include <cstdint>
#include <string>

namespace vantrel {

struct SizeUnits {
    std::string Bytes = "bytes", KB = "KB", MB = "MB", GB = "GB", TB = "TB";
    std::string DecimalPoint = ".";
};

// Below ten of a unit with one decimal ("1.4 MB", a whole number without it:
// "2 MB"), from ten on in whole units ("312 KB").
std::string SizeText(int64_t bytes, const SizeUnits& units);

}  // namespace vantrel
