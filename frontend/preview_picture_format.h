#pragma once
// Which picture format a file's bytes are, among those the preview decodes:
// JPEG, PNG, GIF, BMP, WebP, TIFF and ICO, told by their first bytes (never by
// the name, and never by asking every installed image decoder to guess).
#include <cstddef>
#include <string>

namespace vantrel {

// Qt's name of the format ("jpeg", "png", "gif", "bmp", "webp", "tiff",
// "ico"), or "" for bytes of any other kind.
std::string PreviewPictureFormat(const unsigned char* bytes, size_t count);

}  // namespace vantrel
