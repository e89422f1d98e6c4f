#pragma once
// What a running scan reports, and how it is asked to skip a step or stop.
// The scan reports facts (the step, a percentage, counts, how the MFT was
// found); the desktop program and the command line choose the words and the
// thread they show them on. Every call comes from the scan's thread.
#include <atomic>
#include <cstdint>

namespace vantrel {

// The four steps of every scan; a deep scan then reads the whole partition
// for the records of earlier file systems, and lists their folders and files
// with Steps 3 and 4 again.
enum class ScanStep { FindMft = 1, ReadMft = 2, FindFolders = 3, FindFiles = 4, ReadWholePartition = 5 };
inline constexpr int kScanSteps = 4;

enum class MftFound { NotFound, ThroughBootSector, ThroughMirror, ByProbing };

struct MftReport {
    MftFound How = MftFound::NotFound;
    uint64_t Records = 0;  // records in the image the scan read
    // False when a later piece of the MFT's run list was not found: the
    // records after the pieces found are not read.
    bool Complete = true;
    // Records that lie, whole or in part, on sectors the drive could not
    // read (those sectors read as zeros): what they held there is lost.
    uint64_t UnreadableRecords = 0;
};

// What the user asked of a running scan. Set from any thread (a window's
// button, the command line's Ctrl-C), read by the scan between units of
// work. A skip ends the step under way; the next step clears it.
class ScanRequests {
public:
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    void Skip() { skip_.store(true, std::memory_order_relaxed); }
    bool StopAsked() const { return stop_.load(std::memory_order_relaxed); }
    bool SkipAsked() const { return skip_.load(std::memory_order_relaxed); }
    void ClearSkip() { skip_.store(false, std::memory_order_relaxed); }
    // Before a scan begins: nothing asked.
    void Clear() {
        stop_.store(false, std::memory_order_relaxed);
        skip_.store(false, std::memory_order_relaxed);
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> skip_{false};
};

class ScanEvents {
public:
    virtual ~ScanEvents() = default;
    // Runs between units of work (per record, even per attribute), before
    // the requests are read: it must cost next to nothing. The command line
    // turns a Ctrl-C into a stop here.
    virtual void Poll() {}
    virtual void ScanStarted() {}
    virtual void StepStarted(ScanStep) {}
    virtual void PercentDone(int) {}
    // Records examined as files so far, at each multiple of 100.
    virtual void FilesExamined(int64_t) {}
    virtual void MftFound(const MftReport&) {}
    // The deep scan's read of the whole partition: bytes read of all, now and then.
    virtual void PartitionBytesRead(uint64_t, uint64_t) {}
    // Bytes of the drive met so far that cannot be read (bad sectors, areas
    // a rescue map calls never rescued), each time the count has grown.
    virtual void UnreadableMet(uint64_t) {}
    // The steps are over, whether they ran to the end or not.
    virtual void ScanEnded() {}
    // The look for files without a record, after the steps: bytes of the
    // unclaimed clusters passed, of all, and the files found so far.
    virtual void CarvingProgress(uint64_t, uint64_t, size_t) {}

    ScanRequests& Requests() { return requests_; }

private:
    ScanRequests requests_;
};

}  // namespace vantrel
