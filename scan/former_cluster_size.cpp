/*
 * Works out the cluster size a group of records was written with. FormerClusterSize reads the
 * records in order and answers at once when $Boot's allocated size and cluster count give a valid
 * size. Otherwise it tests the gathered index runs against the disk at each possible size and
 * takes the one with the most matches.
 */
#include "scan/former_cluster_size.h"

#include <cstring>
#include <map>

#include "format/attribute.h"
#include "format/mft_record.h"
#include "format/record_header.h"
#include "format/run_list.h"

namespace vantrel {
namespace {

constexpr uint64_t kBootRecord = 7;
// Bounds the probing too: 32 runs at the 13 sizes from 512 bytes to 2 MiB make at most 416 reads.
constexpr size_t kFoldersAsked = 32;
constexpr uint32_t kLargestCluster = 2u << 20;

bool IsClusterSize(uint64_t bytes, uint32_t sectorBytes) {
    // A power of two shares no bit with the number below it: 4096 passes, 6144 does not.
    return bytes >= sectorBytes && bytes <= kLargestCluster && (bytes & (bytes - 1)) == 0;
}

// The first non-sparse run of the record's attribute of this type (unnamed,
// non-resident, from VCN 0), with the attribute's allocated size.
struct FirstRun {
    DataRun Run;
    uint64_t TotalClusters = 0;
    int64_t AllocatedSize = 0;
};
std::optional<FirstRun> FirstRunOf(const unsigned char* record, uint32_t recordSize, uint32_t type) {
    std::optional<FirstRun> out;
    ForEachAttribute(record, recordSize, [&](uint32_t a) {
        if (ReadU32(record + a) != type || a + 10 > recordSize || record[a + 9] != 0) return true;
        const std::optional<NonResidentFields> fields = NonResidentAt(record, recordSize, a);
        // A later piece of a split attribute starts past VCN 0 and would give the wrong first run.
        if (!fields || fields->FirstVcn != 0) return true;
        const RunList runs = DecodeRunList(record, fields->RunsOffset, recordSize, [] {});
        if (runs.empty() || runs[0].Sparse) return true;
        FirstRun first{runs[0], 0, fields->AllocatedSize};
        for (const DataRun& run : runs) first.TotalClusters += run.Length;
        out = first;
        return false;
    });
    return out;
}

}  // namespace

std::optional<uint32_t> FormerClusterSize(const std::vector<uint64_t>& offsets, uint32_t recordSize,
                                          PartitionReader& reader) {
    const PartitionGeometry& geometry = reader.Geometry();
    const uint32_t sectorBytes = geometry.BytesPerSector;
    std::vector<unsigned char> copy(recordSize);
    std::vector<DataRun> indexRuns;
    for (uint64_t offset : offsets) {
        if (!reader.ReadAnyBytes(offset, copy.data(), recordSize) || !ApplyCheckedFixups(copy.data(), recordSize)) continue;
        const RecordHeader header = ReadRecordHeader(copy.data());
        // Records come by number: past $Boot with enough folders, nothing more can tell.
        if (header.Number > kBootRecord && indexRuns.size() >= kFoldersAsked) break;
        if (!header.IsBase()) continue;
        if (header.Number == kBootRecord) {
            // $Boot: its allocated bytes over its clusters, from cluster 0.
            if (const auto boot = FirstRunOf(copy.data(), recordSize, kDataType);
                boot && boot->Run.Lcn == 0 && boot->TotalClusters > 0 && boot->AllocatedSize > 0 &&
                boot->AllocatedSize % boot->TotalClusters == 0 &&
                IsClusterSize(static_cast<uint64_t>(boot->AllocatedSize) / boot->TotalClusters, sectorBytes))
                return static_cast<uint32_t>(static_cast<uint64_t>(boot->AllocatedSize) / boot->TotalClusters);
        }
        if (header.IsFolder() && indexRuns.size() < kFoldersAsked)
            if (const auto index = FirstRunOf(copy.data(), recordSize, kIndexAllocationType); index && index->Run.Lcn > 0)
                indexRuns.push_back(index->Run);
    }
    // Each size in turn: at how many of the folders' first index blocks an "INDX" lies.
    std::map<uint32_t, size_t> found;
    std::vector<unsigned char> sector(sectorBytes);
    for (uint64_t cluster = sectorBytes; cluster <= kLargestCluster; cluster *= 2)
        for (const DataRun& run : indexRuns) {
            // A run only fixes a cluster number, so its byte moves with the size tried: LCN 100 is
            // byte 51200 at 512 and 409600 at 4096.
            const uint64_t byte = static_cast<uint64_t>(run.Lcn) * cluster;
            if (byte + sectorBytes > geometry.ByteSize() || !reader.ReadBytes(byte, sector.data(), sectorBytes)) continue;
            if (std::memcmp(sector.data(), "INDX", 4) == 0) ++found[static_cast<uint32_t>(cluster)];
        }
    std::optional<uint32_t> best;
    // The map runs from the smallest size up and only a larger count replaces the best, so a tie
    // goes to the smaller size. With no match at all the map is empty and the answer is nullopt.
    for (const auto& [cluster, count] : found)
        if (!best || count > found[*best]) best = cluster;
    return best;
}

}  // namespace vantrel
