/*
 * Fetches an attribute's value whole into memory. ReadAttributeValue copies a resident value
 * straight from the record; for a non-resident one it decodes the run list, sizes a buffer and
 * hands both to ReadRunBytes. That function first checks that the runs cover the bytes asked for,
 * then lets CopyFileData do the reading, with BufferSink catching the pieces in the caller's
 * buffer.
 */
#include "scan/attribute_value.h"

#include <algorithm>

#include "format/attribute.h"
#include "scan/file_data.h"
#include "scan/file_data_copy.h"

namespace vantrel {

namespace {

// A sink into the caller's buffer.
class BufferSink : public ByteSink {
public:
    BufferSink(unsigned char* out, size_t most) : out_(out), most_(most) {}
    bool Put(const unsigned char* data, size_t count, std::string*) override {
        // done_ never passes most_, so the subtraction cannot wrap; a piece that does not fit is
        // refused whole.
        if (count > most_ - done_) return false;
        std::copy_n(data, count, out_ + done_);
        done_ += count;
        return true;
    }
    size_t Done() const { return done_; }

private:
    unsigned char* out_;
    size_t most_;
    size_t done_ = 0;
};

}  // namespace

bool ReadRunBytes(PartitionReader& volume, const RunList& runs, unsigned char* out, size_t bytes) {
    // The volume's own structures have every cluster on the disk: a sparse run is damage.
    const uint64_t cluster = volume.Geometry().BytesPerCluster;
    uint64_t covered = 0;
    for (const DataRun& run : runs) {
        if (covered >= bytes) break;
        if (run.Sparse || run.Lcn < 0) return false;
        // The run's length is cut to the clusters still needed before multiplying, so a nonsense
        // length cannot overflow. With 4096-byte clusters and 10000 bytes wanted, a long run
        // counts as 3 clusters, covered becomes 12288 and the loop ends; later runs are not
        // checked.
        covered += std::min<uint64_t>(run.Length, (bytes - covered + cluster - 1) / cluster) * cluster;
    }
    if (covered < bytes) return false;
    FileData data;
    data.HasData = true;
    data.Size = static_cast<int64_t>(bytes);
    data.Runs = runs;
    BufferSink sink(out, bytes);
    const DataCopyOutcome copied = CopyFileData(data, volume, sink, bytes, {});
    return !copied.SinkFailed && !copied.Incomplete && copied.UnreadableRuns == 0 && sink.Done() == bytes;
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
    // A first VCN other than 0 means these runs begin partway into the value, so its first bytes
    // could not come from them.
    if (!f || f->RealSize < 0 || f->FirstVcn != 0 || !volume) return std::nullopt;
    std::vector<unsigned char> value(std::min<uint64_t>(static_cast<uint64_t>(f->RealSize), limit));
    if (!ReadRunBytes(*volume, DecodeRunList(record, f->RunsOffset, recordSize, [] {}), value.data(), value.size()))
        return std::nullopt;
    return value;
}

}  // namespace vantrel
