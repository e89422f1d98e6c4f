/*
 * Turns a raw boot sector into checked volume sizes and MFT positions, then relates them to the
 * partition that holds the volume. Parsing goes in order of dependence: the sector size gives the
 * cluster size, which the record size and the cluster count need. The volume's sectors and the
 * drive's may differ in size, so the two are compared in bytes.
 */
#include "format/ntfs_boot_sector.h"

#include <algorithm>
#include <cstring>

#include "format/boot_mark.h"
#include "base/little_endian.h"

namespace vantrel {
namespace {

constexpr uint32_t kLargestCluster = 2u << 20;
constexpr uint32_t kSmallestRecord = 512;
constexpr uint32_t kLargestRecord = 64u << 10;

bool PowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A size given as a signed count: positive in clusters, negative n as 2^-n bytes.
std::optional<uint64_t> SizeFromCount(int8_t count, uint32_t clusterBytes) {
    if (count > 0) return uint64_t{static_cast<uint8_t>(count)} * clusterBytes;
    // A count of -10 (byte 0xF6) gives 1024 bytes. Zero and counts below -31 give nullopt.
    if (count < 0 && count >= -31) return uint64_t{1} << -count;
    return std::nullopt;
}

}  // namespace

std::optional<NtfsBootSector> ParseNtfsBootSector(const unsigned char* s, size_t size) {
    if (size < 512 || std::memcmp(s + 3, "NTFS    ", 8) != 0 || !EndsWithBootMark(s)) return std::nullopt;
    NtfsBootSector b;
    b.BytesPerSector = ReadU16(s + 0x0B);
    if (!PowerOfTwo(b.BytesPerSector) || b.BytesPerSector < 256 || b.BytesPerSector > 4096) return std::nullopt;

    // Sectors per cluster: values above 0x80 are 2^(256 - n).
    const uint8_t perCluster = s[0x0D];
    // 0xF4 is 244, and 256 - 244 = 12 gives 4096 sectors, the most accepted. A value of 0 passes
    // here and fails the power of two test below.
    if (perCluster > 0x80 && 256 - perCluster > 12) return std::nullopt;  // more than 4096 sectors
    const uint64_t sectors = perCluster <= 0x80 ? perCluster : uint64_t{1} << (256 - perCluster);
    if (!PowerOfTwo(sectors)) return std::nullopt;
    const uint64_t cluster = sectors * b.BytesPerSector;
    if (cluster > kLargestCluster) return std::nullopt;
    b.BytesPerCluster = static_cast<uint32_t>(cluster);

    std::optional<uint64_t> record = SizeFromCount(static_cast<int8_t>(s[0x40]), b.BytesPerCluster);
    if (!record || !PowerOfTwo(*record) || *record < kSmallestRecord || *record > kLargestRecord) return std::nullopt;
    b.BytesPerRecord = static_cast<uint32_t>(*record);

    b.TotalSectors = ReadU64(s + 0x28);
    b.MftCluster = ReadU64(s + 0x30);
    b.MftMirrorCluster = ReadU64(s + 0x38);
    // With at most 2^48 sectors of at most 4096 bytes the volume stays within 2^60 bytes, so
    // VolumeBytes cannot overflow.
    if (b.TotalSectors == 0 || b.TotalSectors > (uint64_t{1} << 48)) return std::nullopt;
    // Needs the sector size, cluster size and sector total set above. It rounds down, so a volume
    // smaller than one cluster counts 0 and is refused by the next test.
    const uint64_t clusters = b.ClusterCount();
    if (b.MftCluster == 0 || b.MftCluster >= clusters || b.MftMirrorCluster >= clusters) return std::nullopt;
    return b;
}

bool VolumeFitsPartition(const NtfsBootSector& volume, const PartitionGeometry& partition) {
    const uint64_t driveSector = partition.BytesPerSector;
    // A cluster must be a whole number of drive sectors: 512-byte clusters on a drive with
    // 4096-byte sectors are refused.
    if (driveSector == 0 || volume.BytesPerCluster % driveSector != 0) return false;
    // The backup boot sector lies just past the volume: it must be inside the partition too.
    return volume.VolumeBytes() + volume.BytesPerSector <= partition.ByteSize();
}

PartitionGeometry WithVolumeSizes(PartitionGeometry partition, const NtfsBootSector& volume) {
    partition.BytesPerCluster = volume.BytesPerCluster;
    partition.BytesPerRecord = volume.BytesPerRecord;
    // The smaller count is kept, so the partition never grows. A volume of 2047 sectors of 512
    // bytes on 4096-byte drive sectors gives 255, the partly filled last one left out.
    if (partition.BytesPerSector != 0)
        partition.SectorCount = std::min(partition.SectorCount, volume.VolumeBytes() / partition.BytesPerSector);
    return partition;
}

}  // namespace vantrel
