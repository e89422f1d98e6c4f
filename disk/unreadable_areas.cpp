/*
 * Guards one drive's set of unreadable stretches with a mutex, so that threads can add and ask at
 * the same time. Queries hand back copies or plain values, never a reference into the guarded set.
 */
#include "disk/unreadable_areas.h"

namespace vantrel {

UnreadableAreas& UnreadableAreas::operator=(const UnreadableAreas& other) {
    if (this != &other) {
        // Copied under the other object's lock, which is released before this one is taken; two
        // objects assigned to each other at once cannot deadlock.
        JoinedStretches copy = other.Stretches();
        std::lock_guard lock(mutex_);
        stretches_ = std::move(copy);
    }
    return *this;
}

JoinedStretches UnreadableAreas::Stretches() const {
    std::lock_guard lock(mutex_);
    return stretches_;
}

void UnreadableAreas::Add(uint64_t offset, uint64_t length) {
    std::lock_guard lock(mutex_);
    stretches_.Add(offset, length);
}

std::vector<DriveStretch> UnreadableAreas::Within(uint64_t offset, uint64_t length) const {
    std::vector<DriveStretch> out;
    std::lock_guard lock(mutex_);
    for (const auto& [from, to] : stretches_.Within(offset, length)) out.push_back(DriveStretch{from, to - from});
    return out;
}

bool UnreadableAreas::Any() const {
    std::lock_guard lock(mutex_);
    return !stretches_.Empty();
}

uint64_t UnreadableAreas::Bytes() const {
    std::lock_guard lock(mutex_);
    return stretches_.Size();
}

}  // namespace vantrel
