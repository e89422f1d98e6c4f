// The partition-table walk over a small disk made of the input: the master
// boot record, and extended boot records wherever the links point.
#include <cstddef>
#include <cstdint>

#include "partitions/partition_discovery.h"
#include "platform/memory_device.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto disk = std::make_shared<std::vector<unsigned char>>(data, data + size);
    platform::DriveMap drives;
    drives.AssignMemory(0, disk);
    drives.AssignMemory(2, disk);
    SectorAccess access(std::move(drives));
    const std::vector<PartitionEntry> found = FindPartitions(access);
    util::IniDocument list;
    WriteDriveList(found, list);
    if (found.size() != list.SectionNames().size()) __builtin_trap();
    for (const PartitionEntry& e : found)
        if ((e.Type != "NTFS" && e.Type != kBitLockerType) || (e.Drive != 0 && e.Drive != 2)) __builtin_trap();
    return 0;
}
