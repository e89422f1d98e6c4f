/*
 * Words the progress of a restore. SizeUnitsOf gathers the translated unit names once, and
 * RestoreProgressText passes them to SizeText for both amounts.
 */
#include "frontend/restore_texts.h"

#include "frontend/scan_texts.h"

namespace vantrel {

SizeUnits SizeUnitsOf(const LanguageFile& texts, const std::string& decimalPoint) {
    SizeUnits units;
    units.Bytes = texts.LangText("Drive", "Bytes", "bytes");
    units.KB = texts.LangText("Drive", "KB", "KB");
    units.MB = texts.LangText("Drive", "MB", "MB");
    units.GB = texts.LangText("Drive", "GB", "GB");
    units.TB = texts.LangText("Drive", "TB", "TB");
    units.DecimalPoint = decimalPoint;
    return units;
}

std::string RestoreProgressText(const LanguageFile& texts, const SizeUnits& units, size_t file, size_t files,
                                uint64_t bytesDone, uint64_t bytes, double secondsSpent) {
    const std::string of = " " + texts.LangText("Drive", "of", "of") + " ";
    std::string text = texts.LangText("Drive", "File", "File") + " " + std::to_string(file) + of + std::to_string(files) +
                       ", " + SizeText(static_cast<int64_t>(bytesDone), units) + of +
                       SizeText(static_cast<int64_t>(bytes), units);
    // The tests rule out a division by zero and an unsigned wrap, and the first second gives no
    // estimate. With 10 of 40 MB written in 4 seconds, 4 * 30 / 10 leaves 12 seconds, "0:12 left".
    if (bytesDone > 0 && bytes > bytesDone && secondsSpent >= 1.0)
        text += ", " + TimeLeftText(texts, secondsSpent * static_cast<double>(bytes - bytesDone) / static_cast<double>(bytesDone));
    return text;
}

}  // namespace vantrel
