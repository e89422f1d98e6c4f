#pragma once
// A few threads that do the items of a numbered list together with the
// caller, who waits until every item is done: independent pieces of work on
// every core. The threads stay from one list to the next.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace vantrel::util {

class WorkerPool {
public:
    // threads: the helpers beside the caller; 0 does every item on the caller's thread.
    explicit WorkerPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
    }
    // As many helpers as the program may use cores beside the caller's, at most most.
    static unsigned HelpersForCores(unsigned most) {
        unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
        // The cores this process may run on (a container's, a taskset's), not all the machine's.
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
        return cores > 1 ? std::min(cores - 1, most) : 0;
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs work(i) for every i below count, on the helpers and this thread,
    // and returns when all are done. The items must not depend on each other.
    void Run(size_t count, const std::function<void(size_t)>& work) {
        if (count == 0) return;
        size_t round = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            count_ = left_ = count;
            next_ = 0;
            round = ++round_;
        }
        wake_.notify_all();
        DoItems(round);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return left_ == 0; });
    }

private:
    // Items of this round, one at a time, until none is left to take.
    void DoItems(size_t round) {
        for (;;) {
            size_t item = 0;
            const std::function<void(size_t)>* work = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (round_ != round || next_ >= count_) return;
                item = next_++;
                work = work_;
            }
            (*work)(item);
            std::lock_guard<std::mutex> lock(mutex_);
            if (--left_ == 0) done_.notify_all();
        }
    }
    void Serve() {
        size_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || round_ != seen; });
                if (stop_) return;
                seen = round_;
            }
            DoItems(seen);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // Under the mutex: the round's work, its items, the next to take, those not yet done.
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0, next_ = 0, left_ = 0, round_ = 0;
    bool stop_ = false;
};

}  // namespace vantrel::util
