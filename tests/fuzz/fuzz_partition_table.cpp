// The partition-table walk over a small disk made of the input: the master
// boot record, and extended boot records wherever the links point.
#include <cstddef>
#include <cstdint>

#include "disk/partition_discovery.h"
#include "platform/memory_device.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto disk = std::make_shared<std::vector<unsigned char>>(data, data + size);
    platform::DriveMap drives;
    drives.AssignMemory(0, disk);
    drives.AssignMemory(2, disk);
    SectorAccess access(std::move(drives));
    platform::IniDocument list;
    int listed = ListPartitions(access, list);
    if (listed != static_cast<int>(list.SectionNames().size())) __builtin_trap();
    return 0;
}
