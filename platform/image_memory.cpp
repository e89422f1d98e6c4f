/*
 * Hands out raw, unzeroed memory, huge-page aligned from 2 MiB up and plain malloc below; both
 * kinds come from the C heap, so one free serves either.
 */
#include "platform/image_memory.h"

#include <cstdlib>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vantrel::platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void* AllocateImageMemory(std::size_t bytes) {
    // malloc(0) may return null, which would pass for a failure below.
    if (bytes == 0) bytes = 1;
#ifdef __linux__
    if (bytes >= kHugePage) {
        // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4 MiB.
        std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages, ordinary pages serve
        return p;
    }
#endif
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeImageMemory(void* memory, std::size_t) noexcept { std::free(memory); }

}  // namespace vantrel::platform
