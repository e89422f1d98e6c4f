#pragma once
// What an imaging run knows of every byte of its source, area by area, in
// the statuses of GNU ddrescue's map file: '?' never tried, '*' failed in a
// large read and not yet trimmed, '/' trimmed and not yet scraped, '-' bad
// sector(s) read alone, '+' rescued. Neighbouring areas of one status are
// always joined, so the areas are as few as the disk's damage makes them.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "disk/rescue_map.h"
#include "disk/unreadable_areas.h"

namespace vantrel {

inline constexpr char kNeverTried = '?';
inline constexpr char kNotTrimmed = '*';
inline constexpr char kNotScraped = '/';
inline constexpr char kBadSector = '-';
inline constexpr char kRescued = '+';

class RescueStatus {
public:
    // size bytes, never tried.
    explicit RescueStatus(uint64_t size);
    // As a map file left them: areas past size are cut off; what the map
    // does not reach is never tried.
    static RescueStatus FromMap(const RescueMap& map, uint64_t size);

    uint64_t Size() const { return size_; }
    // Gives [offset, offset + length) the status (cut to the size).
    void Set(uint64_t offset, uint64_t length, char status);
    // The first area of the status that meets [from, to), cut to it.
    std::optional<DriveStretch> FirstWithin(uint64_t from, uint64_t to, char status) const;
    // The last one.
    std::optional<DriveStretch> LastWithin(uint64_t from, uint64_t to, char status) const;
    // How many bytes have the status; how many separate areas do.
    uint64_t Bytes(char status) const;
    size_t Areas(char status) const;
    // The bytes of [from, to) that have the status.
    uint64_t BytesWithin(uint64_t from, uint64_t to, char status) const;

    // Every area, in order, as a map file holds them.
    std::vector<RescueMapArea> AllAreas() const;

private:
    uint64_t AreaEnd(std::map<uint64_t, char>::const_iterator area) const;

    uint64_t size_;
    std::map<uint64_t, char> starts_;  // where each area begins -> its status; empty for size 0
};

}  // namespace vantrel
