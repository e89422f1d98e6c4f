// The claims of a record of any bytes, and a bitmap of any bytes kept only
// where they claim: the record's walk stays inside it, a claimed cluster is
// claimed, and the bitmap that comes out is as long as the one that went in
// and sets no bit the other did not.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/cluster_claims.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1024 + 1) return 0;
    std::vector<unsigned char> record(data, data + 1024);
    ClusterClaims claims;
    claims.AddRecord(record.data(), 1024);
    const ClusterBitmap bitmap(std::vector<unsigned char>(data + 1024, data + size));
    const ClusterBitmap kept = claims.OnlyClaimed(bitmap);
    if (kept.ClusterCount() != bitmap.ClusterCount()) __builtin_trap();
    for (uint64_t c = 0; c < bitmap.ClusterCount(); ++c) {
        const bool in = bitmap.CountInUse(static_cast<int64_t>(c), 1) != 0, out = kept.CountInUse(static_cast<int64_t>(c), 1) != 0;
        if (out && !in) __builtin_trap();
        if (out != (in && claims.Claims(c))) __builtin_trap();
    }
    return 0;
}
