#pragma once
// The words of a restore under way: "File 3 of 10, 1.4 MB of 40 MB, 0:12 left".
#include <cstdint>
#include <string>

#include "frontend/language_file.h"
#include "frontend/size_text.h"

namespace vantrel {

// The sizes' words from the language file, with the locale's decimal point.
SizeUnits SizeUnitsOf(const LanguageFile& texts, const std::string& decimalPoint);

// The time left is told once some bytes are written, at the speed so far.
std::string RestoreProgressText(const LanguageFile& texts, const SizeUnits& units, size_t file, size_t files,
                                uint64_t bytesDone, uint64_t bytes, double secondsSpent);

}  // namespace vantrel
