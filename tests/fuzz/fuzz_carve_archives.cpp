// The carving's walks of ZIP (and its kinds), GZIP, 7z and RAR (both its formats) over bytes of any
// kind, and the joins of ZIP and GZIP across a gap (see carve_walks.h).
#include "carve_walks.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WalkAll(data, size, {{StartsZip, WalkZip}, {StartsGzip, WalkGzip}, {StartsSevenZip, WalkSevenZip},
                               {StartsRar, WalkRar}});
    fuzz::JoinAll(data, size, {"zip", "gz"});
    return 0;
}
