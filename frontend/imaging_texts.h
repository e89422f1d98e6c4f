#pragma once
// The words both programs show while a drive is imaged, from the language file.
#include <string>

#include "frontend/language_file.h"
#include "imaging/drive_imaging.h"

namespace vantrel {

// "The MFT and its mirror", ...
std::string ImagingStepText(const LanguageFile& texts, ImagingStep step);
// "copying, pass 2", "trimming", "scraping", "retrying, pass 1", "finished".
std::string RescuePhaseText(const LanguageFile& texts, RescuePhase phase, int pass);
// One line: "[2/5] The MFT and its mirror: copying, pass 1 · 1.2 of 4.0 GiB
// rescued · 3 bad areas (4 KiB) · 85.3 MB/s · 2:03 left".
std::string ImagingProgressText(const LanguageFile& texts, const ImagingReport& report);
// A byte count in the largest unit that keeps it above 1: "512 B", "4.0 KiB", "1.2 GiB".
std::string ByteCountText(uint64_t bytes);

}  // namespace vantrel
