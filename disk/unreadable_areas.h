#pragma once
// The areas of one drive known to be unreadable, as byte stretches: sectors
// that failed when read alone, twice, in this session, and the areas an
// image's rescue map says were never rescued. A read never asks the drive for
// them again; they read as zeros, and whoever reads across them can learn
// which bytes those zeros stand for.
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/joined_stretches.h"

namespace vantrel {

// Bytes [Offset, Offset + Length) of a drive.
struct DriveStretch {
    uint64_t Offset = 0;
    uint64_t Length = 0;
    uint64_t End() const { return Offset + Length; }
    bool operator==(const DriveStretch&) const = default;
};

class UnreadableAreas {
public:
    UnreadableAreas() = default;
    UnreadableAreas(const UnreadableAreas& other) : stretches_(other.Stretches()) {}
    UnreadableAreas& operator=(const UnreadableAreas& other);

    // Marks [offset, offset + length) unreadable; stretches that meet or overlap join.
    void Add(uint64_t offset, uint64_t length);
    // The unreadable stretches inside [offset, offset + length), cut to it, in order.
    std::vector<DriveStretch> Within(uint64_t offset, uint64_t length) const;
    bool Any() const;
    // How many bytes are unreadable.
    uint64_t Bytes() const;

private:
    JoinedStretches Stretches() const;

    mutable std::mutex mutex_;               // reads ahead on a thread of their own may add
    JoinedStretches stretches_;
};

}  // namespace vantrel
