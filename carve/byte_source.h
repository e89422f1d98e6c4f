#pragma once
// Bytes a format's check reads: the unclaimed clusters of a volume joined end
// to end, or bytes in memory (tests, fuzzing). A read past the end gives
// fewer bytes; a read the disk cannot do gives none.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrel {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from offset; answers how many.
    virtual size_t Read(uint64_t offset, unsigned char* into, size_t n) const = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t Read(uint64_t offset, unsigned char* into, size_t n) const override {
        if (offset >= size_) return 0;
        const size_t count = static_cast<size_t>(n < size_ - offset ? n : size_ - offset);
        std::memcpy(into, data_ + offset, count);
        return count;
    }

private:
    const unsigned char* data_;
    size_t size_;
};

}  // namespace vantrel
