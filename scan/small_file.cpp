/*
 * Decodes the file's record first, then takes the data from the record itself when it is resident,
 * or copies its runs from the volume into memory.
 */
#include "scan/small_file.h"

#include "scan/file_data.h"
#include "scan/file_data_copy.h"

namespace vantrel {

std::optional<std::vector<unsigned char>> ReadSmallFile(const MftRecords& mft, uint64_t position,
                                                        PartitionReader* volume, uint64_t largest) {
    FileData data;
    if (!DecodeFileData(mft, position, volume, data, nullptr) || !data.HasData) return std::nullopt;
    if (data.Resident) return std::move(data.ResidentData);
    // Tested before the cast below, where a negative size would turn into a huge one.
    if (!volume || data.Size < 0 || static_cast<uint64_t>(data.Size) > largest) return std::nullopt;
    MemorySink sink(static_cast<size_t>(data.Size));
    const DataCopyOutcome copied = CopyFileData(data, *volume, sink, static_cast<uint64_t>(data.Size), {});
    // A short or damaged copy counts as no file, so callers never parse zeros or gaps as data.
    if (copied.SinkFailed || copied.Incomplete || copied.UnreadableRuns > 0 ||
        sink.Bytes().size() != static_cast<uint64_t>(data.Size))
        return std::nullopt;
    return std::move(sink.Bytes());
}

}  // namespace vantrel
