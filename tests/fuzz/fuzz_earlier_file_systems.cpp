// The deep scan's stage for earlier file systems over a partition of any
// bytes (the input tiled over it, so that planted records repeat as an MFT's
// do, at a cluster size the input chooses): the record search, the grouping,
// the former cluster size and the listing of each group's folders and files.
// Every file listed names a group that exists, and its data decodes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "scan/earlier_file_systems.h"
#include "scan/file_data.h"
#include "scan/scan_pacer.h"
#include "scan/scan_session.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16 || size > (64u << 10)) return 0;
    // Every record size a boot sector can state, 512 bytes to 64 KiB; the usual two first.
    constexpr uint32_t kRecordSizes[8] = {1024, 4096, 512, 2048, 8192, 16384, 32768, 65536};
    const uint32_t recordSize = kRecordSizes[data[0] % 8];
    const uint32_t clusterSize = 512u << (data[1] % 8);
    const size_t bytes = std::max<size_t>(64u << 10, (size * 4 + clusterSize - 1) / clusterSize * clusterSize);
    auto disk = std::make_shared<std::vector<unsigned char>>(bytes);
    for (size_t at = 0; at < bytes; at += size - 2) std::memcpy(disk->data() + at, data + 2, std::min(size - 2, bytes - at));
    platform::DriveMap map;
    map.AssignMemory(0, disk);
    SectorAccess disks(std::move(map));
    ScanSession session;
    session.ScannedPartition = SelectedPartition{"0", PartitionGeometry{0, bytes / 512, 512, clusterSize, recordSize}};
    session.Results.Start(session.ScannedPartition.Drive);
    ScanEvents silent;
    ScanPacer pacer(silent);
    const EarlierFileSystemsFound found =
        ListEarlierFileSystems(session, disks, {}, nullptr, util::NameFilter::FromUserText("*"), pacer);
    if (found.FileSystems > session.Earlier.size()) __builtin_trap();
    for (const std::string& section : session.Results.FolderPaths())
        for (const FoundFile& file : session.Results.Files(section)) {
            if (file.Source > session.Earlier.size()) __builtin_trap();
            FileData decoded;
            DecodeFileData(session.RecordsOf(file), file.RecordPosition, nullptr, decoded, nullptr);
        }
    return 0;
}
