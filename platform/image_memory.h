#pragma once
// Memory for a large image of disk bytes (the MFT): on Linux in huge pages
// where the system allows, so that filling hundreds of MiB does not fault
// page by page; left as it comes, since reads fill it.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vantrel::platform {

void* AllocateImageMemory(std::size_t bytes);
void FreeImageMemory(void* memory, std::size_t bytes) noexcept;

// An allocator that leaves new bytes as they come: the image is filled by
// reads and zeroed only where nothing was read, never twice.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateImageMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeImageMemory(p, n * sizeof(T)); }
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ImageBytes = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

}  // namespace vantrel::platform
