#include "disk/unreadable_areas.h"

#include <algorithm>

namespace vantrel {
namespace {

uint64_t EndOf(uint64_t offset, uint64_t length) { return offset + length < offset ? UINT64_MAX : offset + length; }

}  // namespace

UnreadableAreas& UnreadableAreas::operator=(const UnreadableAreas& other) {
    if (this != &other) {
        std::map<uint64_t, uint64_t> copy = other.Stretches();
        std::lock_guard lock(mutex_);
        stretches_ = std::move(copy);
    }
    return *this;
}

std::map<uint64_t, uint64_t> UnreadableAreas::Stretches() const {
    std::lock_guard lock(mutex_);
    return stretches_;
}

void UnreadableAreas::Add(uint64_t offset, uint64_t length) {
    if (length == 0) return;
    uint64_t begin = offset, end = EndOf(offset, length);
    std::lock_guard lock(mutex_);
    // The stretch that begins at or before offset may reach it; every later one that begins by end joins.
    auto it = stretches_.upper_bound(begin);
    if (it != stretches_.begin() && std::prev(it)->second >= begin) --it;
    while (it != stretches_.end() && it->first <= end) {
        begin = std::min(begin, it->first);
        end = std::max(end, it->second);
        it = stretches_.erase(it);
    }
    stretches_.emplace(begin, end);
}

std::vector<DriveStretch> UnreadableAreas::Within(uint64_t offset, uint64_t length) const {
    std::vector<DriveStretch> out;
    const uint64_t end = EndOf(offset, length);
    std::lock_guard lock(mutex_);
    auto it = stretches_.upper_bound(offset);
    if (it != stretches_.begin()) --it;
    for (; it != stretches_.end() && it->first < end; ++it) {
        const uint64_t from = std::max(offset, it->first), to = std::min(end, it->second);
        if (from < to) out.push_back(DriveStretch{from, to - from});
    }
    return out;
}

bool UnreadableAreas::Any() const {
    std::lock_guard lock(mutex_);
    return !stretches_.empty();
}

uint64_t UnreadableAreas::Bytes() const {
    std::lock_guard lock(mutex_);
    uint64_t n = 0;
    for (const auto& [begin, end] : stretches_) n += end - begin;
    return n;
}

}  // namespace vantrel
