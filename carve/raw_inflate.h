#pragma once
// A raw deflate stream (a ZIP entry's, a GZIP member's) inflated from the
// reader's place to its end, the inflated bytes only counted and summed: the
// reader is left just past the stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "carve/source_reader.h"

namespace vantrel {

struct Inflated {
    bool Ended = false;  // the stream's last block was reached
    uint32_t Crc = 0;    // CRC-32 of the inflated bytes
    uint64_t Bytes = 0;  // how many
};

// Reads no more than most bytes of compressed data. keep, when given, gets
// the first keepMost inflated bytes.
Inflated InflateRaw(SourceReader& in, uint64_t most = UINT64_MAX, std::string* keep = nullptr, size_t keepMost = 0);

}  // namespace vantrel
