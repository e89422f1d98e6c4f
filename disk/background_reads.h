#pragma once
// Reads of a partition on a thread of their own, done one after another in
// the order they were asked for, so that the caller can work on the bytes
// already read while the disk delivers the rest. While reads are pending the
// caller leaves the partition's SectorAccess to this thread: it is not made
// to be shared between threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "disk/partition_reader.h"

namespace vantrel {

class BackgroundReads {
public:
    explicit BackgroundReads(const PartitionReader& reader) : reader_(reader) {}
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;
    // Cancels the reads not begun and waits for the one under way.
    ~BackgroundReads();

    // Asks for count bytes at a sector boundary of the partition, into buffer,
    // which must stay valid until the read is done or cancelled. Answers the
    // read's number: 0 for the first, then one more each time.
    size_t Ask(uint64_t partitionOffset, unsigned char* buffer, size_t count);
    // Waits until more than done reads are done, or the time is up; answers
    // how many are done.
    size_t WaitForMore(size_t done, std::chrono::milliseconds most);
    // No further read begins; waits for the one under way and answers how many
    // reads are done. The buffers of the others are left as they were.
    size_t Cancel();

private:
    struct Read {
        uint64_t offset;
        unsigned char* buffer;
        size_t count;
    };
    void ReadInTurn();

    PartitionReader reader_;
    std::mutex mutex_;
    std::condition_variable asked_, done_;
    std::vector<Read> reads_;
    size_t doneCount_ = 0;
    bool cancelled_ = false;
    std::thread thread_;
};

}  // namespace vantrel
