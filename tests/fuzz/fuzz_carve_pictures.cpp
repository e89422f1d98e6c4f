// The carving's walks of JPEG, PNG, GIF, BMP and TIFF (and the raw formats on
// it) over bytes of any kind (see carve_walks.h), the decode of JPEG scans,
// PNG and JPEG joined across a gap,
// and the EXIF reader that names photos: a name it gives is fit for a file name.
#include "carve/exif_name.h"
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsJpeg, WalkJpeg}, {StartsPng, WalkPng}, {StartsGif, WalkGif}, {StartsBmp, WalkBmp},
                               {StartsTiff, WalkTiff}});
    fuzz::JoinAll(data, size, {"png", "jpg"});
    const MemorySource source(data, size);
    const std::string name = ExifName(source, 0, size);
    if (name.size() > 100 || name.find_first_of("/\\:*?\"<>|") != std::string::npos) __builtin_trap();
    return 0;
}
