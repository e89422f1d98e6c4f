#include "ntfs/attribute_value.h"

#include <algorithm>

#include "ntfs/attribute.h"
#include "ntfs/run_list.h"

namespace vantrel {

std::optional<std::vector<unsigned char>> ReadAttributeValue(const unsigned char* record, uint32_t recordSize,
                                                             uint32_t a, PartitionReader* volume, size_t limit) {
    std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
    if (!h) return std::nullopt;
    if (!h->NonResident) {
        std::optional<std::pair<uint32_t, uint32_t>> value = ResidentValueAt(record, recordSize, a);
        if (!value) return std::nullopt;
        const size_t take = std::min<size_t>(value->second, limit);
        return std::vector<unsigned char>(record + value->first, record + value->first + take);
    }
    std::optional<NonResidentFields> f = NonResidentAt(record, recordSize, a);
    if (!f || f->RealSize < 0 || f->FirstVcn != 0 || !volume) return std::nullopt;
    const uint64_t cluster = volume->Geometry().BytesPerCluster;
    const RunList runs = DecodeRunList(record, f->RunsOffset, recordSize, [] {});
    std::vector<unsigned char> value(std::min<uint64_t>(static_cast<uint64_t>(f->RealSize), limit));
    // One read per run: a run's clusters lie one after the other on the volume.
    uint64_t done = 0;
    for (const DataRun& run : runs) {
        if (done >= value.size()) break;
        if (run.Sparse || run.Lcn < 0) return std::nullopt;
        const uint64_t runBytes = run.Length > UINT64_MAX / cluster ? UINT64_MAX : run.Length * cluster;
        const uint64_t take = std::min<uint64_t>(runBytes, value.size() - done);
        // Whole clusters are read; the last one may reach past the value.
        const uint64_t readBytes = (take + cluster - 1) / cluster * cluster;
        if (readBytes == take) {
            if (!volume->ReadBytes(static_cast<uint64_t>(run.Lcn) * cluster, value.data() + done, take)) return std::nullopt;
        } else {
            std::vector<unsigned char> block(static_cast<size_t>(readBytes));
            if (!volume->ReadBytes(static_cast<uint64_t>(run.Lcn) * cluster, block.data(), block.size())) return std::nullopt;
            std::copy_n(block.begin(), take, value.begin() + static_cast<std::ptrdiff_t>(done));
        }
        done += take;
    }
    if (done < value.size()) return std::nullopt;
    return value;
}

}  // namespace vantrel
