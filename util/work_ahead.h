#pragma once
// Work on a numbered list of items, done on a helper thread ahead of the
// caller, who takes the results one by one in order and goes on with them
// while the helper works on the next ones: the two halves of a long job on
// two cores. The work must touch nothing the caller changes meanwhile.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantrel::util {

template <class Result>
class WorkAhead {
public:
    // work(n, result) fills the result of item n; it runs for 0, 1, … count - 1,
    // each time on a result as new.
    WorkAhead(size_t count, std::function<void(size_t, Result&)> work)
        : count_(count), work_(std::move(work)) {
        if (count_ > 0) thread_ = std::thread([this] { WorkInTurn(); });
    }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;
    // The helper ends the block of items it is in; the items after it are
    // left undone.
    ~WorkAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        released_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    // The result of item n, once the helper has done it. Items are taken in
    // order: taking item n gives back the results before it, whose memory the
    // helper then uses again.
    Result& Take(size_t n) {
        const size_t blockStart = n / kBlock * kBlock;
        if (blockStart > givenBack_) {
            givenBack_ = blockStart;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                taken_ = blockStart;
            }
            released_.notify_one();
        }
        if (done_.load(std::memory_order_acquire) <= n) {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this, n] { return done_.load(std::memory_order_acquire) > n; });
        }
        return ring_[(n / kBlock) % kRing][n % kBlock];
    }

private:
    // The helper works at most kRing blocks ahead of the caller, in blocks it
    // makes once and then reuses: memory for the few thousand results ahead,
    // not for every item.
    static constexpr size_t kBlock = 256;
    static constexpr size_t kRing = 8;

    void WorkInTurn() {
        for (size_t n = 0; n < count_; ++n) {
            const size_t block = n / kBlock;
            if (n % kBlock == 0) {
                std::unique_lock<std::mutex> lock(mutex_);
                // The block this one replaces must have been given back.
                released_.wait(lock, [&] { return stop_ || block < kRing || taken_ >= (block - kRing + 1) * kBlock; });
                if (stop_) return;
                if (!ring_[block % kRing]) ring_[block % kRing] = std::make_unique<Result[]>(kBlock);
            }
            Result& result = ring_[block % kRing][n % kBlock];
            if (block >= kRing) result = Result{};
            work_(n, result);
            done_.store(n + 1, std::memory_order_release);
            if ((n + 1) % 16 == 0 || n + 1 == count_) {
                std::lock_guard<std::mutex> lock(mutex_);
                ready_.notify_one();
            }
        }
    }

    const size_t count_;
    std::function<void(size_t, Result&)> work_;
    std::unique_ptr<Result[]> ring_[kRing];
    std::atomic<size_t> done_{0};
    size_t givenBack_ = 0;  // the caller's own copy of taken_
    size_t taken_ = 0;      // items before this one are given back (under the mutex)
    bool stop_ = false;  // under the mutex
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable released_;
    std::thread thread_;
};

}  // namespace vantrel::util
