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
#include <vector>

namespace vantrel::platform {

template <class Result>
class WorkAhead {
public:
    // work(n, result) fills the result of item n; it runs for 0, 1, … count - 1.
    WorkAhead(size_t count, std::function<void(size_t, Result&)> work)
        : count_(count), work_(std::move(work)), blocks_((count + kBlock - 1) / kBlock) {
        if (count_ > 0) thread_ = std::thread([this] { WorkInTurn(); });
    }
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;
    // The items not begun are left undone.
    ~WorkAhead() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // The result of item n (below the count), once the helper has done it.
    Result& Take(size_t n) {
        if (done_.load(std::memory_order_acquire) <= n) {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this, n] { return done_.load(std::memory_order_acquire) > n; });
        }
        return blocks_[n / kBlock][n % kBlock];
    }

private:
    // Results lie in blocks that the helper makes as it goes: the caller's
    // thread never waits for memory it does not use yet.
    static constexpr size_t kBlock = 256;

    void WorkInTurn() {
        for (size_t n = 0; n < count_ && !stop_; ++n) {
            if (n % kBlock == 0) blocks_[n / kBlock] = std::make_unique<Result[]>(kBlock);
            work_(n, blocks_[n / kBlock][n % kBlock]);
            done_.store(n + 1, std::memory_order_release);
            if ((n + 1) % 16 == 0 || n + 1 == count_) {
                std::lock_guard<std::mutex> lock(mutex_);
                ready_.notify_one();
            }
        }
    }

    const size_t count_;
    std::function<void(size_t, Result&)> work_;
    std::vector<std::unique_ptr<Result[]>> blocks_;
    std::atomic<size_t> done_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ready_;
    std::thread thread_;
};

}  // namespace vantrel::platform
