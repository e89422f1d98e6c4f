/*
 * Keeps the status of every byte as a map from the start of each area to its status, with no
 * lengths stored: an area ends where the next begins, or at the size. For a size above 0 there is
 * always an area at 0, so the lookups can step back from a bound and land on the area that holds a
 * given byte. Set is the one place that changes areas after construction, and it keeps neighbours
 * of equal status joined.
 */
#include "imaging/rescue_status.h"

#include <algorithm>
#include <iterator>

namespace vantrel {

RescueStatus::RescueStatus(uint64_t size) : size_(size) {
    if (size_ > 0) starts_[0] = kNeverTried;
}

// Areas are laid over a never tried source in the map's order, so where two overlap the later one
// wins.
RescueStatus RescueStatus::FromMap(const RescueMap& map, uint64_t size) {
    RescueStatus status(size);
    for (const RescueMapArea& area : map.Areas)
        if (area.Offset < size) status.Set(area.Offset, area.Length, area.Status);
    return status;
}

uint64_t RescueStatus::AreaEnd(std::map<uint64_t, char>::const_iterator area) const {
    const auto next = std::next(area);
    return next == starts_.end() ? size_ : next->first;
}

void RescueStatus::Set(uint64_t offset, uint64_t length, char status) {
    if (offset >= size_ || length == 0) return;
    // Compared by subtraction so that offset + length cannot overflow: with size 1000, offset 900
    // and length 200 end at 1000.
    const uint64_t end = length > size_ - offset ? size_ : offset + length;
    // The area that holds the end keeps what lies after it.
    if (end < size_) {
        // Done before the erase below, which may remove the start that tells the old status.
        // Setting 20 to 50 in an untried source of 100 bytes first adds a start at 50, then one at
        // 20.
        auto holder = std::prev(starts_.upper_bound(end));
        if (holder->first != end) starts_.emplace_hint(std::next(holder), end, holder->second);
    }
    starts_.erase(starts_.upper_bound(offset), starts_.lower_bound(end));
    starts_[offset] = status;
    // Join with the neighbours of the same status.
    auto at = starts_.find(offset);
    // The next start goes first, since erasing the area's own start would invalidate the iterator.
    if (auto after = std::next(at); after != starts_.end() && after->second == status) starts_.erase(after);
    if (at != starts_.begin() && std::prev(at)->second == status) starts_.erase(at);
}

std::optional<DriveStretch> RescueStatus::FirstWithin(uint64_t from, uint64_t to, char status) const {
    // Also turns away an empty map, where std::prev would have nothing to step back to.
    if (from >= std::min(to, size_)) return std::nullopt;
    to = std::min(to, size_);
    for (auto area = std::prev(starts_.upper_bound(from)); area != starts_.end() && area->first < to; ++area)
        if (area->second == status) {
            const uint64_t begin = std::max(area->first, from), end = std::min(AreaEnd(area), to);
            return DriveStretch{begin, end - begin};
        }
    return std::nullopt;
}

std::optional<DriveStretch> RescueStatus::LastWithin(uint64_t from, uint64_t to, char status) const {
    if (from >= std::min(to, size_)) return std::nullopt;
    to = std::min(to, size_);
    // An area that begins exactly at to lies outside, so lower_bound is used here: the area before
    // it holds byte to - 1.
    for (auto area = std::prev(starts_.lower_bound(to));; --area) {
        if (AreaEnd(area) <= from) break;
        if (area->second == status) {
            const uint64_t begin = std::max(area->first, from), end = std::min(AreaEnd(area), to);
            return DriveStretch{begin, end - begin};
        }
        if (area == starts_.begin()) break;
    }
    return std::nullopt;
}

uint64_t RescueStatus::Bytes(char status) const { return BytesWithin(0, size_, status); }

uint64_t RescueStatus::BytesWithin(uint64_t from, uint64_t to, char status) const {
    uint64_t bytes = 0;
    to = std::min(to, size_);
    if (from >= to) return 0;
    // The first and last areas may reach past the range and are cut: an area from 20 to 50 adds 10
    // bytes to the range 40 to 60.
    for (auto area = std::prev(starts_.upper_bound(from)); area != starts_.end() && area->first < to; ++area)
        if (area->second == status) bytes += std::min(AreaEnd(area), to) - std::max(area->first, from);
    return bytes;
}

size_t RescueStatus::Areas(char status) const {
    return static_cast<size_t>(
        std::count_if(starts_.begin(), starts_.end(), [status](const auto& area) { return area.second == status; }));
}

std::vector<RescueMapArea> RescueStatus::AllAreas() const {
    std::vector<RescueMapArea> areas;
    for (auto area = starts_.begin(); area != starts_.end(); ++area)
        areas.push_back(RescueMapArea{area->first, AreaEnd(area) - area->first, area->second});
    return areas;
}

}  // namespace vantrel
