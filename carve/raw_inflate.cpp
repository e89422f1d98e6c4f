/*
 * Peeks at up to 64 KiB of input, drains the output it yields, then moves the reader by what zlib
 * used. The CRC, the count and the kept text grow together from each piece of output. Ended stays
 * false when zlib cannot start, input runs out or the data is bad.
 */
#include "carve/raw_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace vantrel {

Inflated InflateRaw(SourceReader& in, uint64_t most, std::string* keep, size_t keepMost) {
    Inflated out;
    z_stream z{};
    // Negative window bits tell zlib to expect no header or trailer.
    if (inflateInit2(&z, -15) != Z_OK) return out;
    unsigned char input[1 << 16], output[1 << 16];
    uLong crc = crc32(0L, Z_NULL, 0);
    const uint64_t begin = in.Offset();
    int status = Z_OK;
    while (status == Z_OK) {
        const uint64_t at = in.Offset();
        const size_t n = static_cast<size_t>(std::min<uint64_t>(in.Peek(input, sizeof input), most - (at - begin)));
        if (n == 0) break;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = output;
            z.avail_out = sizeof output;
            status = inflate(&z, Z_NO_FLUSH);
            const size_t made = sizeof output - z.avail_out;
            crc = crc32(crc, output, static_cast<uInt>(made));
            if (keep && keep->size() < keepMost)
                keep->append(reinterpret_cast<const char*>(output), std::min(made, keepMost - keep->size()));
            out.Bytes += made;
        } while (status == Z_OK && z.avail_out == 0);
        // If the stream ends with 100 of 65536 peeked bytes unused, the reader moves 65436 on, to
        // the first byte after it.
        in.MoveTo(at + (n - z.avail_in));
        if (status == Z_BUF_ERROR) status = Z_OK;  // more input wanted
        if (status == Z_OK && z.avail_in != 0) status = Z_DATA_ERROR;
    }
    inflateEnd(&z);
    out.Ended = status == Z_STREAM_END;
    out.Crc = static_cast<uint32_t>(crc);
    return out;
}

}  // namespace vantrel
