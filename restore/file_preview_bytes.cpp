/*
 * Decodes a found file and copies its first bytes into memory through CopyFileData, as a restore
 * does, then judges from the outcome whether those bytes are whole, damaged or cut short.
 */
#include "restore/file_preview_bytes.h"

#include <algorithm>

#include "scan/file_data_copy.h"

namespace vantrel {
FilePreviewBytes ReadFilePreview(ScanSession& session, SectorAccess& disks, const FoundFile& found, uint64_t limit,
                                 const std::function<bool()>& keepGoing) {
    FilePreviewBytes preview;
    PartitionReader reader(disks, session.PartitionOf(found));
    FileData file;
    if (!DecodeFoundFile(session, reader, found, file, keepGoing)) return preview;
    preview.Found = true;
    limit = std::min(limit, kLargestPreviewBytes);
    MemorySink sink(static_cast<size_t>(limit));
    // A negative decoded size counts as 0 and a huge one is capped by limit, so a damaged record
    // cannot ask for a vast reservation.
    sink.Bytes().reserve(static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(std::max<int64_t>(file.Size, 0)))));
    const DataCopyOutcome copied = CopyFileData(file, reader, sink, limit, keepGoing);
    preview.Bytes = std::move(sink.Bytes());
    preview.Stopped = copied.Stopped;
    const uint64_t size = file.Resident ? file.ResidentData.size() : static_cast<uint64_t>(std::max<int64_t>(file.Size, 0));
    // A file of exactly limit bytes is still whole: size 100 with limit 100 gives 100 >= 100.
    preview.Whole = !copied.Stopped && preview.Bytes.size() >= size;
    const bool overwritten = found.RecoverablePercent != kUnknownRecoverable && found.RecoverablePercent < 100;
    preview.Damaged = copied.UnreadableRuns > 0 || copied.Incomplete || copied.ReadAsZeros || overwritten;
    return preview;
}

}  // namespace vantrel
