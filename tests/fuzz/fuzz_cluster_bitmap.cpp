// The cluster bitmap's counts on any bitmap bytes, for a range and for a run
// list of any bytes: counts never exceed the clusters asked about, shares
// stay within 0 to 100.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scan/cluster_bitmap.h"
#include "format/run_list.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 17) return 0;
    int64_t first;
    uint64_t count;
    std::memcpy(&first, data, 8);
    std::memcpy(&count, data + 8, 8);
    const size_t split = 16 + data[16] % (size - 16);
    const ClusterBitmap bitmap(std::vector<unsigned char>(data + 17, data + split > data + 17 ? data + split : data + 17));
    if (bitmap.CountInUse(first, count) > count) __builtin_trap();
    FileData file;
    file.HasData = true;
    file.Runs = DecodeRunList(data, static_cast<uint32_t>(split), static_cast<uint32_t>(size), [] {});
    file.MissingClusters = static_cast<uint64_t>(first) >> 40;
    const int percent = RecoverablePercent(bitmap, file);
    if (percent < 0 || percent > 100) __builtin_trap();
    return 0;
}
