// The carving's walks of JPEG, PNG and GIF over bytes of any kind, from their
// first byte and, when the bytes begin so, from the format's start check: a
// walk ends, reads nothing past its limit, and a complete file has a length.
#include <cstddef>
#include <cstdint>

#include "carve/format_check.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct Walker {
        bool (*Starts)(const unsigned char*, size_t);
        FormatCheck (*Walk)(const ByteSource&, uint64_t, uint64_t);
    };
    const Walker walkers[] = {{StartsJpeg, WalkJpeg}, {StartsPng, WalkPng}, {StartsGif, WalkGif}};
    const MemorySource source(data, size);
    for (const Walker& w : walkers) {
        (void)w.Starts(data, size);
        // The limit cuts the bytes short: nothing past it may be counted.
        const uint64_t limit = size > 0 ? size - data[0] % (size < 64 ? size : 64) : 0;
        const FormatCheck check = w.Walk(source, 0, limit);
        if (check.Length > limit) __builtin_trap();
        if (check.Complete && (check.Length == 0 || !check.Reason.empty())) __builtin_trap();
    }
    return 0;
}
