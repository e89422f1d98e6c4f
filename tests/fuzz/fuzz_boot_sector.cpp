// The NTFS boot sector reader and the check of the volume against its
// partition, on one sector of any bytes.
#include <cstddef>
#include <cstdint>

#include "format/ntfs_boot_sector.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto boot = ParseNtfsBootSector(data, size);
    if (!boot) return 0;
    if (boot->BytesPerCluster == 0 || boot->BytesPerCluster > (2u << 20) || boot->BytesPerRecord < 512 ||
        boot->MftCluster >= boot->ClusterCount())
        __builtin_trap();
    PartitionGeometry partition{2048, boot->TotalSectors * boot->BytesPerSector / 512, 512, 4096, 1024};
    if (VolumeFitsPartition(*boot, partition)) {
        PartitionGeometry taken = WithVolumeSizes(partition, *boot);
        if (taken.ClusterCount() == 0 && boot->ClusterCount() > 0) __builtin_trap();
    }
    return 0;
}
