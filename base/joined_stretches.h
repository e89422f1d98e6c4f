#pragma once
// A set of positions held as stretches [begin, end) that never overlap or
// touch: a stretch added joins every one it meets. As many entries as the set
// has separate stretches, however many positions it holds (bytes of a disk,
// clusters of a volume).
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vantrel {

class JoinedStretches {
public:
    // Adds [first, first + count), cut at the largest position.
    void Add(uint64_t first, uint64_t count);
    bool Contains(uint64_t position) const;
    // The stretches that meet [first, first + count), cut to it, in order, as (begin, end).
    std::vector<std::pair<uint64_t, uint64_t>> Within(uint64_t first, uint64_t count) const;
    bool Empty() const { return stretches_.empty(); }
    size_t Count() const { return stretches_.size(); }
    // How many positions the set holds.
    uint64_t Size() const;

    // begin -> end, in order.
    const std::map<uint64_t, uint64_t>& All() const { return stretches_; }

private:
    std::map<uint64_t, uint64_t> stretches_;
};

}  // namespace vantrel
