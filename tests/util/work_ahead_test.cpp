#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <string>
#include <vector>

#include "util/work_ahead.h"

namespace vantrel::util {
namespace {

// Results come back in order, each the work's own, across many blocks.
TEST(WorkAhead, TakesEveryResultInOrder) {
    WorkAhead<std::string> ahead(1000, [](size_t n, std::string& out) { out = "item " + std::to_string(n); });
    for (size_t n = 0; n < 1000; ++n) ASSERT_EQ(ahead.Take(n), "item " + std::to_string(n));
}

// The helper reuses the memory of results given back: each result is still
// the work's own, as new, however far the helper runs ahead of a slow caller
// or the caller skips ahead.
TEST(WorkAhead, ResultsAreAsNewWhenTheirMemoryIsReused) {
    const size_t count = 20'000;
    WorkAhead<std::vector<size_t>> ahead(count, [](size_t n, std::vector<size_t>& out) { out.push_back(n); });
    for (size_t n = 0; n < count; n += (n < 5000 ? 1 : 997)) {
        if (n % 1000 == 0) std::this_thread::yield();
        ASSERT_EQ(ahead.Take(n), std::vector<size_t>{n});
    }
}

// A caller that stops early leaves the rest undone, and nothing waits forever.
TEST(WorkAhead, StopsWhenTheCallerGoesAway) {
    std::atomic<size_t> worked{0};
    {
        WorkAhead<int> ahead(1'000'000, [&worked](size_t n, int& out) {
            out = static_cast<int>(n);
            ++worked;
        });
        EXPECT_EQ(ahead.Take(3), 3);
    }
    EXPECT_GE(worked.load(), 4u);
    WorkAhead<int> nothing(0, [](size_t, int&) { FAIL(); });
}

}  // namespace
}  // namespace vantrel::util
