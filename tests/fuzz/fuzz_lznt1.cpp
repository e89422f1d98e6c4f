// The LZNT1 decompressor on any bytes, into an output of a compression unit
// of 16 clusters of 4 KiB, and into a short one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/lznt1.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t outSize : {size_t{65536}, size_t{5000}}) {
        std::vector<unsigned char> out(outSize);
        std::optional<size_t> produced = Lznt1Decompress(data, size, out.data(), out.size());
        if (produced && *produced > outSize) __builtin_trap();
    }
    return 0;
}
