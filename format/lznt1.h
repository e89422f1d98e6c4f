#pragma once
// LZNT1, the compression of NTFS compressed files. A compression unit (16
// clusters as a rule) is stored either as it is (all its clusters allocated),
// as nothing (all sparse: zeros), or compressed into its first clusters. The
// compressed form is a row of chunks, each giving up to 4096 bytes of output:
// a 16-bit header (bits 0-11: the chunk's stored size less 3; bit 15: the
// chunk is compressed), then either 4096 bytes as they are, or groups of a
// flag byte and eight items, each a literal byte (flag bit clear) or a 16-bit
// back reference (flag bit set) whose split between offset and length
// depends on how far into the chunk the output is. A header of 0 ends the row.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vantrel {

inline constexpr size_t kLznt1ChunkBytes = 4096;

// Decompresses in[0, inSize) into out[0, outSize), every chunk filling its
// own 4096 bytes of output (a chunk that gives fewer leaves zeros after
// them). Returns the bytes of output the chunks gave, up to the end of the
// last one; nullopt when the input is malformed (a reference before the
// start of its chunk, a chunk that runs past the input). Never reads or
// writes outside the two buffers; output past what the chunks give stays zero.
std::optional<size_t> Lznt1Decompress(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);

}  // namespace vantrel
