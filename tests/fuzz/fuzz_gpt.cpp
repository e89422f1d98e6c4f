// The GUID partition table walk. The input is a disk of up to 1 MiB behind a
// protective master boot record; its header at LBA 1 gets correct CRCs of its
// own bytes and of the entry array it points to, so that the fuzzer reaches
// the checks of sizes, counts and places behind them. The raw input is also
// parsed as a header and as an entry array as it is.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "disk/gpt.h"
#include "partitions/partition_discovery.h"
#include "platform/memory_device.h"

using namespace vantrel;

namespace {

void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t Get32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint64_t Get64(const unsigned char* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // As it is: a header and an array of entries.
    if (size >= 512) {
        if (auto header = ParseGptHeader(data, 512, 1)) (void)ParseGptEntries(data + 512, size - 512, *header);
    }

    auto disk = std::make_shared<std::vector<unsigned char>>(std::max<size_t>(size + 512, 64 * 512), 0);
    unsigned char* d = disk->data();
    std::memcpy(d + 512, data, size);
    d[446 + 4] = 0xEE, d[446 + 8] = 1, d[446 + 12] = 0xFF, d[446 + 13] = 0xFF, d[510] = 0x55, d[511] = 0xAA;
    std::memcpy(d + 512, "EFI PART", 8);
    // The entries' CRC over the array where the header says it lies, when it lies on the disk.
    const uint64_t entriesByte = Get64(d + 512 + 72) * 512;
    const uint64_t entriesBytes = uint64_t{Get32(d + 512 + 80)} * Get32(d + 512 + 84);
    if (entriesByte < disk->size() && entriesBytes <= disk->size() - entriesByte)
        Put32(d + 512 + 88, static_cast<uint32_t>(crc32(0L, d + entriesByte, static_cast<uInt>(entriesBytes))));
    uint32_t headerSize = Get32(d + 512 + 12);
    if (headerSize > 512) headerSize = 512;
    Put32(d + 512 + 16, 0);
    Put32(d + 512 + 16, static_cast<uint32_t>(crc32(0L, d + 512, headerSize)));

    platform::DriveMap drives;
    drives.AssignMemory(0, disk);
    SectorAccess access(std::move(drives));
    for (const PartitionEntry& e : FindPartitions(access))
        if (e.Drive != 0 || e.BytesPerSector != 512) __builtin_trap();
    return 0;
}
