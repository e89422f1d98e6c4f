// The search for lost partitions over a disk of any bytes: a 4 MiB disk in
// memory whose first sectors, and the sectors around its first 1 MiB
// boundary, hold the input. What is found must lie on the disk and start
// where a volume may.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "partitions/lost_volume_search.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t kSectors = 8192;  // 4 MiB of 512-byte sectors
    constexpr size_t kSecondPlace = (2048 - 1) * 512;
    // One disk for every input, its input's bytes put back to zeros after
    // the run: a fresh 4 MiB disk an input cost most of the run's time.
    static const auto disk = std::make_shared<std::vector<unsigned char>>(kSectors * 512, 0);
    const size_t half = size / 2;
    const size_t first = std::min<size_t>(half, 1 << 20), second = std::min<size_t>(size - half, 2 << 20);
    std::memcpy(disk->data(), data, first);
    std::memcpy(disk->data() + kSecondPlace, data + half, second);
    platform::DriveMap map;
    map.AssignMemory(0, disk);
    SectorAccess disks(std::move(map));
    for (SearchReach reach : {SearchReach::Quick, SearchReach::WholeDisk})
        for (const PartitionEntry& found : SearchLostVolumes(disks, 0, reach, {}))
            if (found.StartSector >= kSectors || found.Sectors == 0 || found.StartSector + found.Sectors > kSectors + 1)
                __builtin_trap();
    std::memset(disk->data(), 0, first);
    std::memset(disk->data() + kSecondPlace, 0, second);
    return 0;
}
