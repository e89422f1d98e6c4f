/*
 * Compares a file's first bytes with the signatures of the known formats, in turn, and returns the
 * name of the first that matches.
 */
#include "frontend/preview_picture_format.h"

#include <cstring>

namespace vantrel {
namespace {

// The length is passed because some signatures hold NULs; the count is tested first, so memcmp
// stays inside the bytes.
bool StartsWith(const unsigned char* bytes, size_t count, const char* magic, size_t length, size_t at = 0) {
    return count >= at + length && std::memcmp(bytes + at, magic, length) == 0;
}

}  // namespace

std::string PreviewPictureFormat(const unsigned char* bytes, size_t count) {
    if (StartsWith(bytes, count, "\xFF\xD8\xFF", 3)) return "jpeg";
    if (StartsWith(bytes, count, "\x89PNG\r\n\x1A\n", 8)) return "png";
    if (StartsWith(bytes, count, "GIF87a", 6) || StartsWith(bytes, count, "GIF89a", 6)) return "gif";
    if (StartsWith(bytes, count, "BM", 2) && count >= 26) return "bmp";
    // RIFF also wraps sound and video, so the type at byte 8 decides.
    if (StartsWith(bytes, count, "RIFF", 4) && StartsWith(bytes, count, "WEBP", 4, 8)) return "webp";
    if (StartsWith(bytes, count, "II*\0", 4) || StartsWith(bytes, count, "MM\0*", 4)) return "tiff";
    // An icon directory: reserved 0, type 1, at least one image.
    if (StartsWith(bytes, count, "\0\0\1\0", 4) && count >= 6 && (bytes[4] | bytes[5]) != 0) return "ico";
    return {};
}

}  // namespace vantrel
