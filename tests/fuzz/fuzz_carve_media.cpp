// The carving's walk of RIFF (WAV, AVI, WebP), MP4 (MOV, M4A, 3GP) and MP3 over bytes of any kind (see carve_walks.h).
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsRiff, WalkRiff}, {StartsMp4, WalkMp4}, {StartsMp3, WalkMp3}});
    return 0;
}
