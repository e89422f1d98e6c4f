#pragma once
// The carving's walks over bytes of any kind, from their first byte and,
// when the bytes begin so, through the format's start check: a walk ends,
// counts nothing past its limit, and a complete file has a length and no
// reason against it. Each family of formats is a target of its own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "carve/format_check.h"
#include "carve/gap_join.h"

namespace vantrel::fuzz {

struct Walker {
    bool (*Starts)(const unsigned char*, size_t);
    FormatCheck (*Walk)(const ByteSource&, uint64_t, uint64_t);
};

inline void WalkAll(const uint8_t* data, size_t size, std::initializer_list<Walker> walkers) {
    const MemorySource source(data, size);
    for (const Walker& w : walkers) {
        (void)w.Starts(data, size);
        // The limit cuts the bytes short: nothing past it may be counted.
        const uint64_t limit = size > 0 ? size - data[0] % (size < 64 ? size : 64) : 0;
        const FormatCheck check = w.Walk(source, 0, limit);
        if (check.Length > limit) __builtin_trap();
        if (check.Complete && (check.Length == 0 || !check.Reason.empty())) __builtin_trap();
    }
}

// The joins across a gap of the formats checked whole (kinds: "png", "zip",
// "gz"): a join found lies inside the bytes, its first fragment ends at a
// cluster boundary, and its second holds some of the file.
inline void JoinAll(const uint8_t* data, size_t size, std::initializer_list<const char*> kinds) {
    // Each try walks the file again: on inputs past a few clusters' worth the
    // hundreds of tries would leave the fuzzer little time for anything else.
    if (size > 16384) return;
    const MemorySource source(data, size);
    constexpr uint32_t kCluster = 512;
    for (const char* kind : kinds) {
        const CarvedFormat& format = *FormatOfKind(kind);
        const FormatCheck broken = format.Walk(source, 0, size);
        if (broken.Complete) continue;
        const GapJoin join = JoinAcrossGap(format, source, kCluster, 0, size, broken);
        if (!join.Check.Complete) continue;
        if (join.Split % kCluster || join.Gap % kCluster || join.Check.Length <= join.Split ||
            join.Check.Length + join.Gap > size)
            __builtin_trap();
    }
}

}  // namespace vantrel::fuzz
