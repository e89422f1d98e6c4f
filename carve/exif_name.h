#pragma once
// The name a photo's EXIF gives it: when it was taken and by which camera
// ("2024-05-17 14.03.22 NIKON D750"), from a TIFF structure (a JPEG's APP1
// segment, or a TIFF or raw file itself): IFD0's Model and DateTime, and the
// EXIF IFD's DateTimeOriginal, which is preferred. Empty when it tells
// neither a date nor a camera.
#include <cstdint>
#include <string>

#include "carve/byte_source.h"

namespace vantrel {

// The TIFF structure begins at start; nothing at or past limit is read.
std::string ExifName(const ByteSource& source, uint64_t start, uint64_t limit);

}  // namespace vantrel
