/*
 * Runs queued reads on one worker thread. doneCount_ is both the number of finished reads and the
 * index of the next, and reads_ only grows, so the number Ask returns stays valid. The mutex
 * guards the queue, the count and the cancel flag.
 */
#include "disk/background_reads.h"

namespace vantrel {

BackgroundReads::~BackgroundReads() { Cancel(); }

size_t BackgroundReads::Ask(uint64_t partitionOffset, unsigned char* buffer, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    reads_.push_back(Read{partitionOffset, buffer, count});
    // The thread starts with the first read; after Cancel none is started.
    if (!thread_.joinable() && !cancelled_) thread_ = std::thread([this] { ReadInTurn(); });
    asked_.notify_one();
    return reads_.size() - 1;
}

void BackgroundReads::ReadInTurn() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return cancelled_ || doneCount_ < reads_.size(); });
        if (cancelled_) return;
        const Read read = reads_[doneCount_];  // the vector may grow while the read runs
        // Unlocked during the disk read so that Ask and WaitForMore are not held up.
        lock.unlock();
        reader_.ReadBytes(read.offset, read.buffer, read.count);  // a failed read leaves zeros
        lock.lock();
        ++doneCount_;
        done_.notify_all();
    }
}

size_t BackgroundReads::WaitForMore(size_t done, std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait_for(lock, most, [this, done] { return doneCount_ > done || cancelled_; });
    return doneCount_;
}

size_t BackgroundReads::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    asked_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return doneCount_;
}

}  // namespace vantrel
