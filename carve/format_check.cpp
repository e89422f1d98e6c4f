/*
 * Ties each kind to its start check and walk, and words the offsets used in failure reasons.
 */
#include "carve/format_check.h"

namespace vantrel {

const std::vector<CarvedFormat>& CarvedFormats() {
    // Built once and kept, so the carver can hold pointers to its elements.
    static const std::vector<CarvedFormat> formats = {
        {"jpg", StartsJpeg, WalkJpeg}, {"png", StartsPng, WalkPng}, {"gif", StartsGif, WalkGif},
        {"pdf", StartsPdf, WalkPdf},   {"zip", StartsZip, WalkZip}, {"gz", StartsGzip, WalkGzip},
        {"bmp", StartsBmp, WalkBmp},   {"sqlite", StartsSqlite, WalkSqlite}, {"riff", StartsRiff, WalkRiff},
    };
    return formats;
}

std::string AtByte(uint64_t offset) {
    std::string digits = std::to_string(offset), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // 4107 has four digits: at i = 1 three remain, giving "4,107".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return "byte " + out;
}

}  // namespace vantrel
