#pragma once
// The first bytes of a found file, read into memory the way the restore reads
// them, for a look at the file before it is restored: nothing is written.
#include <cstdint>
#include <functional>
#include <vector>

#include "disk/sector_access.h"
#include "scan/scan_session.h"

namespace vantrel {

// The most a preview ever reads of a file.
inline constexpr uint64_t kLargestPreviewBytes = 64u << 20;

struct FilePreviewBytes {
    bool Found = false;  // the file's record and data were decoded
    std::vector<unsigned char> Bytes;
    bool Whole = false;  // Bytes hold the whole file
    // Parts read as zeros (unreadable or lost), or no longer the file's own.
    bool Damaged = false;
    bool Stopped = false;
};

// At most limit bytes (never more than kLargestPreviewBytes) from the start of
// the file. keepGoing runs between blocks and may ask to stop.
FilePreviewBytes ReadFilePreview(ScanSession& session, SectorAccess& disks, const FoundFile& file, uint64_t limit,
                                 const std::function<bool()>& keepGoing);

}  // namespace vantrel
