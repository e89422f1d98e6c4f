#pragma once
// Files split in two by clusters of another (since freed and overwritten, or
// never written): when a format whose checks cover every byte (PNG's chunk
// CRCs, a ZIP entry's CRC, GZIP's CRC and length, the decode of a JPEG's
// every block) breaks, the walk is tried
// again with the file's bytes taken as two fragments, the first ending at a
// cluster boundary between the last byte its checks passed and where it
// broke, the second starting some clusters on: where the part after the
// broken one must begin when the format tells (a PNG chunk's length, a ZIP
// entry's), else a few clusters on. A pair whose every check passes is the
// file. Bounded in tries and in bytes read.
#include <cstdint>

#include "carve/byte_source.h"
#include "carve/format_check.h"

namespace vantrel {

struct GapJoin {
    FormatCheck Check;   // the walk over both fragments; Complete when a pair was found
    uint64_t Split = 0;  // the first fragment's length, a whole number of clusters
    uint64_t Gap = 0;    // the bytes skipped between the fragments, whole clusters
};

// Whether a format's checks cover every byte of a file, so that a wrong pair
// of fragments cannot pass them.
bool JoinsAcrossGaps(const CarvedFormat& format);

// The file of format starting at start of source (a cluster's start; the
// clusters clusterBytes long), whose walk broke as broken says. Tries only
// fragments inside [start, limit); none found: Check.Complete is false.
GapJoin JoinAcrossGap(const CarvedFormat& format, const ByteSource& source, uint32_t clusterBytes, uint64_t start,
                      uint64_t limit, const FormatCheck& broken);

}  // namespace vantrel
