/*
 * Add alone changes the map and keeps its stretches apart; the lookups rely on that. upper_bound
 * finds the first stretch beginning after a position, so only the one before it can hold that
 * position.
 */
#include "base/joined_stretches.h"

#include <algorithm>
#include <iterator>

namespace vantrel {
namespace {

uint64_t EndOf(uint64_t first, uint64_t count) { return first > UINT64_MAX - count ? UINT64_MAX : first + count; }

}  // namespace

void JoinedStretches::Add(uint64_t first, uint64_t count) {
    if (count == 0) return;
    uint64_t begin = first, end = EndOf(first, count);
    // The stretch that begins at or before first may reach it; every later one that begins by end joins.
    auto it = stretches_.upper_bound(begin);
    // Touching counts as meeting: with [10, 20) held, adding [20, 25) steps back, and the loop
    // replaces both by [10, 25).
    if (it != stretches_.begin() && std::prev(it)->second >= begin) --it;
    while (it != stretches_.end() && it->first <= end) {
        begin = std::min(begin, it->first);
        end = std::max(end, it->second);
        it = stretches_.erase(it);
    }
    stretches_.emplace(begin, end);
}

bool JoinedStretches::Contains(uint64_t position) const {
    auto it = stretches_.upper_bound(position);
    return it != stretches_.begin() && std::prev(it)->second > position;
}

std::vector<std::pair<uint64_t, uint64_t>> JoinedStretches::Within(uint64_t first, uint64_t count) const {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    const uint64_t end = EndOf(first, count);
    auto it = stretches_.upper_bound(first);
    // The stretch before may still reach past first; if it ends earlier, the from < to test drops
    // it. With [0, 10) and [20, 30) held, Within(5, 20) gives (5, 10) and (20, 25).
    if (it != stretches_.begin()) --it;
    for (; it != stretches_.end() && it->first < end; ++it) {
        const uint64_t from = std::max(first, it->first), to = std::min(end, it->second);
        if (from < to) out.emplace_back(from, to);
    }
    return out;
}

uint64_t JoinedStretches::Size() const {
    uint64_t n = 0;
    for (const auto& [begin, end] : stretches_) n += end - begin;
    return n;
}

}  // namespace vantrel
