/*
 * Builds the one-line progress report of a drive being imaged. ImagingProgressText joins the step,
 * the phase, the amounts and the speed, taking the words from the helpers above it and the time
 * left from TimeLeftText. The words come from the language file, while the byte units and "MB/s"
 * are fixed.
 */
#include "frontend/imaging_texts.h"

#include <cstdio>

#include "frontend/scan_texts.h"

namespace vantrel {

std::string ImagingStepText(const LanguageFile& texts, ImagingStep step) {
    switch (step) {
        case ImagingStep::Tables: return texts.LangText("Imaging", "Step1", "Boot sectors and partition tables");
        case ImagingStep::MftAndMirror: return texts.LangText("Imaging", "Step2", "The MFT and its mirror");
        case ImagingStep::ClusterBitmaps: return texts.LangText("Imaging", "Step3", "The cluster bitmap");
        case ImagingStep::DeletedFiles: return texts.LangText("Imaging", "Step4", "The deleted files");
        case ImagingStep::Everything: break;
    }
    // Everything leaves the switch and ends here, as would a value outside the enum, so the
    // function returns a text in each case.
    return texts.LangText("Imaging", "Step5", "The whole drive");
}

// The pass number is added only to copying and retrying; the other phases ignore it.
std::string RescuePhaseText(const LanguageFile& texts, RescuePhase phase, int pass) {
    const std::string passText = ", " + texts.LangText("Imaging", "Pass", "pass") + " " + std::to_string(pass);
    switch (phase) {
        case RescuePhase::Copying: return texts.LangText("Imaging", "Copying", "copying") + passText;
        case RescuePhase::Trimming: return texts.LangText("Imaging", "Trimming", "trimming");
        case RescuePhase::Scraping: return texts.LangText("Imaging", "Scraping", "scraping");
        case RescuePhase::Retrying: return texts.LangText("Imaging", "Retrying", "retrying") + passText;
        case RescuePhase::Finished: break;
    }
    return texts.LangText("Imaging", "Finished", "finished");
}

std::string ByteCountText(uint64_t bytes) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    // Divides until the value is below 1024 or the units run out: 1536 bytes give "1.5 KiB", and
    // 2048 PiB stay "2048.0 PiB".
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string ImagingProgressText(const LanguageFile& texts, const ImagingReport& report) {
    // The enum's own value is printed as the step number, so renumbering ImagingStep changes what
    // the user sees.
    std::string line = "[" + std::to_string(static_cast<int>(report.Step)) + "/5] " +
                       ImagingStepText(texts, report.Step) + ": " + RescuePhaseText(texts, report.Phase, report.Pass);
    line += " \u00b7 " + ByteCountText(report.Rescued) + " " + texts.LangText("Drive", "of", "of") + " " +
            ByteCountText(report.Size) + " " + texts.LangText("Imaging", "Rescued", "rescued");
    line += " \u00b7 " + std::to_string(report.BadAreas) + " " + texts.LangText("Imaging", "BadAreas", "bad areas");
    if (report.BadBytes > 0) line += " (" + ByteCountText(report.BadBytes) + ")";
    char rate[32];
    // Speed counts in millions of bytes, unlike the sizes, which go by 1024: 85,300,000 bytes a
    // second show as "85.3 MB/s".
    std::snprintf(rate, sizeof rate, "%.1f MB/s", report.BytesPerSecond / 1e6);
    line += std::string(" \u00b7 ") + rate;
    // Without an estimate the line simply ends after the speed.
    if (report.SecondsLeft) line += " \u00b7 " + TimeLeftText(texts, *report.SecondsLeft);
    return line;
}

}  // namespace vantrel
