#pragma once
// Copies the data of a file, as its decoded records describe it, into a
// sink: the resident bytes, or its runs read from the disk (decompressed when
// the file is compressed). The one place where a run list becomes bytes: the
// restore writes through it into a new file, the preview into memory, and the
// scan reads through it the small files it needs and the values of attributes
// kept outside their records.
//   - Runs are read in blocks of at most kFileDataBlockBytes, so any run
//     copies in bounded memory.
//   - A run that cannot be read is copied as zeros of its length, so the runs
//     after it keep their place; it is counted in UnreadableRuns.
//   - A sparse run is zeros.
//   - No more is copied than the partition holds, nor more than the limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/file_data.h"
#include "scan/scan_session.h"

namespace vantrel {

inline constexpr uint32_t kFileDataBlockBytes = 4u << 20;

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // false ends the copy, with the reason in *error.
    virtual bool Put(const unsigned char* data, size_t count, std::string* error) = 0;
};

// Bytes [Offset, Offset + Length) of a file.
struct FileStretch {
    uint64_t Offset = 0;
    uint64_t Length = 0;
    bool operator==(const FileStretch&) const = default;
};

struct DataCopyOutcome {
    int UnreadableRuns = 0;
    // The file's bytes written as zeros because the sectors that hold them
    // could not be read, in order (a stretch the reads cannot place exactly,
    // such as a compression unit, counts whole).
    std::vector<FileStretch> Lost;
    // Adds [offset, offset + length) to Lost, cut to the file's size; joins a stretch that meets the last.
    void AddLost(uint64_t offset, uint64_t length, uint64_t fileSize);
    // Runs that end before the file does, or compression this code does not know.
    bool Incomplete = false;
    // Every byte read from the file's clusters (it has some that are not
    // sparse) was zero: many SSDs answer so for clusters freed since (TRIM).
    bool ReadAsZeros = false;
    bool Stopped = false;     // keepGoing answered false
    bool SinkFailed = false;  // the sink refused a write; the reason in Error
    std::string Error;
};

// The file's records decoded from the session's MFT image (or the earlier file
// system's the file was found in): false when no usable record or $DATA.
bool DecodeFoundFile(ScanSession& session, PartitionReader& reader, const FoundFile& found, FileData& file,
                     const std::function<bool()>& keepGoing);

// A sink into memory: the bytes put, up to a limit it refuses past.
class MemorySink : public ByteSink {
public:
    explicit MemorySink(size_t most) : most_(most) {}
    bool Put(const unsigned char* data, size_t count, std::string* error) override;
    std::vector<unsigned char>& Bytes() { return bytes_; }

private:
    size_t most_;
    std::vector<unsigned char> bytes_;
};

// Copies the decoded file's data, at most limit bytes of it, into sink.
// keepGoing runs between runs (and compression units) and may ask to stop.
DataCopyOutcome CopyFileData(const FileData& file, PartitionReader& reader, ByteSink& sink, uint64_t limit,
                             const std::function<bool()>& keepGoing);

}  // namespace vantrel
