/*
 * Keeps recent samples of time and bytes done, and divides the bytes still to go by the rate
 * between the oldest and the newest.
 */
#include "frontend/time_left.h"

namespace vantrel {

void TimeLeftEstimate::Report(uint64_t done, uint64_t total, double seconds) {
    total_ = total;
    // Time or bytes running backwards start the measurement afresh, which also keeps the unsigned
    // subtraction in BytesPerSecond from wrapping.
    if (!samples_.empty() && (seconds < samples_.back().first || done < samples_.back().second)) samples_.clear();
    samples_.emplace_back(seconds, done);
    // One sample older than the window stays, so that the window is spanned whole.
    while (samples_.size() > 2 && seconds - samples_[1].first >= kWindowSeconds) samples_.pop_front();
}

std::optional<double> TimeLeftEstimate::BytesPerSecond() const {
    if (samples_.size() < 2 || samples_.back().first < kFirstSeconds) return std::nullopt;
    const double span = samples_.back().first - samples_.front().first;
    if (span <= 0) return std::nullopt;
    return static_cast<double>(samples_.back().second - samples_.front().second) / span;
}

std::optional<double> TimeLeftEstimate::SecondsLeft() const {
    const std::optional<double> rate = BytesPerSecond();
    if (!rate || *rate <= 0) return std::nullopt;
    const uint64_t done = samples_.back().second;
    // When done reaches or passes total the answer is 0, as the unsigned difference could wrap.
    return total_ > done ? static_cast<double>(total_ - done) / *rate : 0.0;
}

}  // namespace vantrel
