#pragma once
// A found file's bytes decoded as a picture for the preview: only in the
// format its first bytes name (see PreviewPictureFormat), by that format's
// decoder alone, and never into more memory than kPreviewDecodeLimitMiB.
#include <QImage>

#include <vector>

namespace vantrel::gui {

// Pictures larger than this once decoded (a 64-megapixel photo in 32 bits a
// pixel) are not previewed: a crafted header cannot make the decoder ask for more.
inline constexpr int kPreviewDecodeLimitMiB = 256;

// A null image when the bytes are no picture of those formats, or break.
QImage DecodePreviewPicture(const std::vector<unsigned char>& bytes);

}  // namespace vantrel::gui
