// The carving's walks of JPEG, PNG, GIF, BMP and TIFF (and the raw formats on it) over bytes of any kind (see carve_walks.h).
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsJpeg, WalkJpeg}, {StartsPng, WalkPng}, {StartsGif, WalkGif}, {StartsBmp, WalkBmp},
                               {StartsTiff, WalkTiff}});
    return 0;
}
