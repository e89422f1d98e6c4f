// The carving's walk of RIFF (WAV, AVI, WebP) over bytes of any kind (see carve_walks.h).
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsRiff, WalkRiff}});
    return 0;
}
