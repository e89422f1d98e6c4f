/*
 * Brings an attribute's value into memory, from the record itself when it is resident and
 * otherwise from the clusters its run list names. A value longer than the limit is cut without
 * notice, while one that cannot be read in full gives no value at all.
 */
#include "ntfs/attribute_value.h"

#include <algorithm>

#include "ntfs/attribute.h"

namespace vantrel {

namespace {
constexpr uint64_t kLargestRead = 8u << 20;
}  // namespace

bool ReadRunBytes(PartitionReader& volume, const RunList& runs, unsigned char* out, size_t bytes) {
    const uint64_t cluster = volume.Geometry().BytesPerCluster, sector = volume.Geometry().BytesPerSector;
    uint64_t done = 0;
    for (const DataRun& run : runs) {
        if (done >= bytes) break;
        // A sparse run has no clusters to read. It fails the call only when reached before enough
        // bytes are in.
        if (run.Sparse || run.Lcn < 0) return false;
        const uint64_t runBytes = run.Length > UINT64_MAX / cluster ? UINT64_MAX : run.Length * cluster;
        for (uint64_t at = 0; at < runBytes && done < bytes;) {
            // Whole sectors are read; the last piece may end inside one.
            const uint64_t want = std::min<uint64_t>({kLargestRead, runBytes - at, bytes - done});
            // With 512-byte sectors, a want of 5000 gives 4608 bytes read straight into out; the
            // other 392 come from one more sector, read aside so that out is not overrun.
            const uint64_t whole = want / sector * sector;
            const uint64_t byte = static_cast<uint64_t>(run.Lcn) * cluster + at;
            if (whole > 0 && !volume.ReadBytes(byte, out + done, whole)) return false;
            if (whole < want) {
                std::vector<unsigned char> last(sector);
                if (!volume.ReadBytes(byte + whole, last.data(), sector)) return false;
                std::copy_n(last.begin(), want - whole, out + done + whole);
            }
            at += want;
            done += want;
        }
    }
    // Runs that end too early fail; a request for 0 bytes succeeds without a read.
    return done >= bytes;
}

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
    // A negative size must go before the cast below makes it huge, and a piece with a later first
    // VCN does not hold the value's beginning. The volume may be null for resident values only.
    if (!f || f->RealSize < 0 || f->FirstVcn != 0 || !volume) return std::nullopt;
    std::vector<unsigned char> value(std::min<uint64_t>(static_cast<uint64_t>(f->RealSize), limit));
    if (!ReadRunBytes(*volume, DecodeRunList(record, f->RunsOffset, recordSize, [] {}), value.data(), value.size()))
        return std::nullopt;
    return value;
}

}  // namespace vantrel
