#pragma once
// How long a long read (the deep scan's, the carving's) has still to go, by
// the speed it has kept over its last ten seconds: a first burst through the
// cache, or through the holes of a sparse image, does not set the time for
// the rest once it is that long past. It says nothing until the read has run
// a few seconds.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace vantrel {

class TimeLeftEstimate {
public:
    // done of total bytes, seconds after the read began.
    void Report(uint64_t done, uint64_t total, double seconds);
    std::optional<double> SecondsLeft() const;
    // The speed kept lately, in bytes a second, once there is one.
    std::optional<double> BytesPerSecond() const;

    static constexpr double kFirstSeconds = 3;    // nothing said before
    static constexpr double kWindowSeconds = 10;  // the speed measured over

private:
    uint64_t total_ = 0;
    std::deque<std::pair<double, uint64_t>> samples_;  // (seconds, done), the last window's
};

}  // namespace vantrel
