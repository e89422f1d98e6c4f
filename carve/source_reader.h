#pragma once
// A forward reader over a ByteSource for the format walks: a buffer refilled
// as the walk goes on, integers of either byte order, and a limit no read
// passes. A read that cannot be done whole fails and leaves the reader at
// the end.
#include <cstdint>
#include <vector>

#include "carve/byte_source.h"

namespace vantrel {

class SourceReader {
public:
    SourceReader(const ByteSource& source, uint64_t start, uint64_t limit);

    uint64_t Offset() const { return offset_; }           // in the source
    uint64_t Done() const { return offset_ - start_; }     // bytes from the file's start
    bool AtLimit() const { return offset_ >= limit_; }
    // Copies n bytes and moves past them; false (and nothing moved) when they cannot be had.
    bool Take(unsigned char* into, size_t n);
    bool Skip(uint64_t n);
    bool Byte(uint8_t& value);
    bool Be16(uint16_t& value);
    bool Be32(uint32_t& value);
    bool Be64(uint64_t& value);
    bool Le16(uint16_t& value);
    bool Le32(uint32_t& value);
    bool Le64(uint64_t& value);
    // Up to n bytes from here without moving (fewer at the limit or the source's end).
    size_t Peek(unsigned char* into, size_t n);
    void MoveTo(uint64_t offset) { offset_ = offset; }

private:
    bool Fill(size_t n);  // the buffer holds n bytes from offset_

    const ByteSource& source_;
    const uint64_t start_, limit_;
    uint64_t offset_;
    std::vector<unsigned char> buffer_;
    uint64_t bufferAt_ = 0;
    size_t bufferHas_ = 0;
};

}  // namespace vantrel
