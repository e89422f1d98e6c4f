// The worker pool: every item of every round done once, on more than one
// thread when there are helpers, and Run returning only once all are done.
#include "util/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace vantrel::util {
namespace {

TEST(WorkerPool, EveryItemOfEveryRoundIsDoneOnceBeforeRunReturns) {
    for (const unsigned helpers : {0u, 1u, 3u}) {
        WorkerPool pool(helpers);
        for (size_t round = 0; round < 200; ++round) {
            const size_t count = round % 17;
            std::vector<std::atomic<int>> done(count);
            pool.Run(count, [&](size_t i) { done[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(done[i].load(), 1) << "round " << round << " item " << i;
        }
    }
}

TEST(WorkerPool, HelpersTakeItemsWhileOneIsLong) {
    WorkerPool pool(2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    pool.Run(8, [&](size_t i) {
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_GE(threads.size(), 2u);
}

}  // namespace
}  // namespace vantrel::util
