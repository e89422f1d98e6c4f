#pragma once
// Copies a failing source into an image the way GNU ddrescue does, over the
// areas it is given: first large reads that skip ahead past errors and slow
// areas (forward, then backward, then forward without skipping), then the
// failed reads trimmed from both edges sector by sector, then what is left
// between the edges scraped sector by sector. A bad sector is so read once
// in a large read and once alone, and never again unless retries are asked.
// What was read and what failed is kept in the RescueStatus, which a map
// file saves and a later run goes on from.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/rescue_status.h"

namespace vantrel {

struct RescueSettings {
    uint32_t SectorBytes = 512;   // the smallest read: trimming and scraping read one at a time
    uint32_t BlockBytes = 262144;  // the reads of the copying passes (as fast as larger ones, far less to trim)
    uint64_t FirstSkip = 65536;   // skipped after the first failed or slow read; doubles at each
    uint64_t LargestSkip = 0;     // 0: a thousandth of the source, at least FirstSkip, at most 1 GiB
    // A read of the first two passes that takes longer than this is slow:
    // what it read is kept, and the area behind it is left for later passes.
    std::chrono::milliseconds SlowRead{1000};
    int RetryPasses = 0;  // reads of the bad sectors again, each alone
};

enum class RescuePhase { Copying, Trimming, Scraping, Retrying, Finished };

// The map file's letter of the phase ('?', '*', '/', '-', '+').
char PhaseLetter(RescuePhase phase);

class RescueCopier {
public:
    // Reads count bytes of the source at offset, once, around any cache: true
    // when every byte was read.
    using SourceRead = std::function<bool(uint64_t offset, void* buffer, size_t count)>;
    // Writes the bytes read into the image at the same offset; false with the
    // system's words when it cannot.
    using ImageWrite = std::function<bool(uint64_t offset, const void* data, size_t count, std::string* error)>;
    // After every read: where the copier is. False stops it.
    using AfterRead = std::function<bool(RescuePhase phase, int pass, uint64_t position)>;

    RescueCopier(RescueStatus& status, const RescueSettings& settings, SourceRead read, ImageWrite write,
                 AfterRead after);

    // Rescues what the areas (in order, apart) still lack, phase after
    // phase. False when stopped or when the image could not be written
    // (WriteError says why).
    bool Rescue(const std::vector<DriveStretch>& areas);

    const std::string& WriteError() const { return writeError_; }
    // Reads asked of the source so far, and bytes they delivered.
    uint64_t Reads() const { return reads_; }
    uint64_t BytesRead() const { return bytesRead_; }

private:
    enum class Outcome { Read, Slow, Failed, Stop };
    // One read of [offset, offset + count); its bytes written and its status set.
    Outcome ReadInto(uint64_t offset, size_t count, char failedStatus, bool timed, RescuePhase phase, int pass);
    bool CopyForward(const DriveStretch& area, bool skipping, int pass);
    bool CopyBackward(const DriveStretch& area, int pass);
    bool Trim(const DriveStretch& area);
    bool SectorBySector(const DriveStretch& area, char from, RescuePhase phase, int pass);
    uint64_t LargestSkip() const;

    RescueStatus& status_;
    RescueSettings settings_;
    SourceRead read_;
    ImageWrite write_;
    AfterRead after_;
    std::vector<unsigned char> buffer_;
    std::string writeError_;
    bool stopped_ = false;
    uint64_t reads_ = 0, bytesRead_ = 0;
};

}  // namespace vantrel
