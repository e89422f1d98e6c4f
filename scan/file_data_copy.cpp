#include "scan/file_data_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/lznt1.h"

namespace vantrel {
namespace {

class RunWriter {
public:
    RunWriter(ByteSink& out, int64_t size) : out_(out), size_(size) {}

    // Writes up to count bytes of the buffer, never past the file's size.
    bool Put(const unsigned char* data, int64_t count, std::string* error) {
        int64_t take = std::min(count, size_ - accounted_);
        accounted_ += count;
        return take <= 0 || out_.Put(data, static_cast<size_t>(take), error);
    }
    bool Full() const { return accounted_ >= size_; }
    // Where the next bytes put go in the file, and its size.
    uint64_t Position() const { return static_cast<uint64_t>(accounted_); }
    uint64_t Size() const { return static_cast<uint64_t>(std::max<int64_t>(size_, 0)); }
    int64_t Missing() const { return size_ - accounted_; }  // bytes the file's data did not reach

private:
    ByteSink& out_;
    int64_t size_;
    int64_t accounted_ = 0;
};

// One block for every file of the run, allocated once and not zeroed: each
// read fills what it covers and zeroes what it could not read.
std::vector<unsigned char>& Block(size_t bytes) {
    thread_local std::vector<unsigned char> block;
    if (block.size() < bytes) block.resize(bytes);
    return block;
}

// Whether every byte is zero; fast on long stretches.
bool AllZero(const unsigned char* data, size_t count) {
    return count == 0 || (data[0] == 0 && std::memcmp(data, data + 1, count - 1) == 0);
}

// The data as it lies in its runs; result.ReadAsZeros tells whether all it
// read of them was zeros.
bool WriteRuns(const RunList& runs, PartitionReader& reader, RunWriter& writer, const std::function<bool()>& keepGoing,
               DataCopyOutcome& result, std::string& error) {
    uint64_t bytesRead = 0;
    bool sawData = false;
    const uint64_t clusterBytes = reader.Geometry().BytesPerCluster;
    // Blocks hold whole clusters, and no more of them than the data fills.
    const uint64_t needed = (static_cast<uint64_t>(std::max<int64_t>(writer.Missing(), 0)) + clusterBytes - 1) / clusterBytes;
    const uint64_t blockBytes =
        reader.Geometry().ClustersToBytes(std::clamp<uint64_t>(needed, 1, std::max<uint64_t>(kFileDataBlockBytes / clusterBytes, 1)));
    std::vector<unsigned char>& block = Block(blockBytes);
    for (const DataRun& run : runs) {
        if (keepGoing && !keepGoing()) {
            result.Stopped = true;
            break;
        }
        if (writer.Full()) break;
        if (run.Length == 0) continue;
        bool unreadable = false;
        for (uint64_t done = 0; done < run.Length && !writer.Full();) {
            const uint64_t clusters = std::min<uint64_t>(blockBytes / clusterBytes, run.Length - done);
            const uint64_t n = reader.Geometry().ClustersToBytes(clusters);
            if (run.Sparse) {
                std::memset(block.data(), 0, n);
            } else if (const int64_t lcn = static_cast<int64_t>(static_cast<uint64_t>(run.Lcn) + done);
                       !reader.ReadClusters(lcn, clusters, block.data())) {
                // What could be read is kept; the sectors that could not are zeros, and said exactly.
                unreadable = true;
                const std::optional<uint64_t> at = reader.Geometry().ClusterByte(lcn);
                const std::vector<PartitionStretch> lost = at ? reader.UnreadableWithin(*at, n) : std::vector<PartitionStretch>{};
                if (lost.empty()) result.AddLost(writer.Position(), n, writer.Size());
                for (const PartitionStretch& s : lost) result.AddLost(writer.Position() + (s.Offset - *at), s.Length, writer.Size());
                if (!sawData) sawData = !AllZero(block.data(), static_cast<size_t>(n));
            } else {
                // Only the bytes the file holds count: its last cluster's tail is not its own.
                const uint64_t own = std::min<uint64_t>(n, static_cast<uint64_t>(std::max<int64_t>(writer.Missing(), 0)));
                bytesRead += own;
                if (!sawData) sawData = !AllZero(block.data(), static_cast<size_t>(own));
            }
            if (!writer.Put(block.data(), static_cast<int64_t>(n), &error)) return false;
            done += clusters;
        }
        if (unreadable) ++result.UnreadableRuns;
    }
    result.ReadAsZeros = bytesRead > 0 && !sawData;
    return true;
}

// A compressed file, one compression unit at a time: a unit with no sparse
// cluster is stored as it is, a unit of none on the disk is zeros, any other
// unit is LZNT1 in the clusters it has.
bool WriteCompressedUnits(const FileData& file, PartitionReader& reader, RunWriter& writer,
                          const std::function<bool()>& keepGoing, DataCopyOutcome& result, std::string& error) {
    const PartitionGeometry& geometry = reader.Geometry();
    const uint64_t unitClusters = file.CompressionUnitClusters;
    const uint64_t unitBytes = geometry.ClustersToBytes(unitClusters);
    std::vector<unsigned char> stored(static_cast<size_t>(unitBytes)), unit(static_cast<size_t>(unitBytes));
    struct Stretch {
        int64_t Lcn;
        uint64_t Clusters;
        bool Sparse;
    };
    std::vector<Stretch> stretches;
    size_t r = 0;
    uint64_t intoRun = 0;
    while (!writer.Full()) {
        if (keepGoing && !keepGoing()) {
            result.Stopped = true;
            break;
        }
        stretches.clear();
        for (uint64_t need = unitClusters; need > 0 && r < file.Runs.size();) {
            const DataRun& run = file.Runs[r];
            const uint64_t take = std::min(need, run.Length - intoRun);
            if (take > 0)
                stretches.push_back(Stretch{static_cast<int64_t>(static_cast<uint64_t>(run.Lcn) + intoRun), take, run.Sparse});
            need -= take;
            intoRun += take;
            if (intoRun >= run.Length) ++r, intoRun = 0;
        }
        if (stretches.empty()) break;
        uint64_t onDisk = 0;
        bool unreadable = false;
        for (const Stretch& s : stretches) {
            if (s.Sparse) continue;
            if (!reader.ReadClusters(s.Lcn, s.Clusters, stored.data() + geometry.ClustersToBytes(onDisk))) unreadable = true;
            onDisk += s.Clusters;
        }
        uint64_t described = 0;
        for (const Stretch& st : stretches) described += st.Clusters;
        if (onDisk == described) {
            // No sparse cluster in the unit: it is stored as it is (the last
            // unit of a file may end with the file's runs, short of a whole unit).
            std::memcpy(unit.data(), stored.data(), static_cast<size_t>(geometry.ClustersToBytes(onDisk)));
            std::memset(unit.data() + geometry.ClustersToBytes(onDisk), 0,
                        static_cast<size_t>(geometry.ClustersToBytes(unitClusters - onDisk)));
        } else if (onDisk == 0) {
            std::memset(unit.data(), 0, unit.size());
        } else if (!Lznt1Decompress(stored.data(), geometry.ClustersToBytes(onDisk), unit.data(), unit.size())) {
            std::memset(unit.data(), 0, unit.size());
            unreadable = true;  // the unit's bytes are not LZNT1: nothing of it can be trusted
        }
        if (unreadable) {
            ++result.UnreadableRuns;
            result.AddLost(writer.Position(), unit.size(), writer.Size());
        }
        if (!writer.Put(unit.data(), static_cast<int64_t>(unit.size()), &error)) return false;
    }
    return true;
}

// NTFS compresses only on volumes of clusters up to 4 KiB, in units of 16
// clusters; a unit far larger than that is no compression this code knows.
constexpr uint64_t kLargestCompressionUnitBytes = 1u << 20;

}  // namespace

void DataCopyOutcome::AddLost(uint64_t offset, uint64_t length, uint64_t fileSize) {
    if (offset >= fileSize || length == 0) return;
    length = std::min(length, fileSize - offset);
    if (!Lost.empty() && Lost.back().Offset + Lost.back().Length == offset) Lost.back().Length += length;
    else Lost.push_back(FileStretch{offset, length});
}

bool MemorySink::Put(const unsigned char* data, size_t count, std::string* error) {
    if (count > most_ - bytes_.size()) {
        if (error) *error = "more bytes than asked for";
        return false;
    }
    bytes_.insert(bytes_.end(), data, data + count);
    return true;
}

bool DecodeFoundFile(ScanSession& session, PartitionReader& reader, const FoundFile& found, FileData& file,
                     const std::function<bool()>& keepGoing) {
    auto pump = [&keepGoing] {
        if (keepGoing) keepGoing();
    };
    if (const CarvedFile* carved = session.CarvedOf(found)) {
        // No record: its clusters as runs, its length as its format told it.
        file = FileData{};
        file.HasData = true;
        file.Size = static_cast<int64_t>(carved->Size);
        for (const auto& [first, end] : carved->Clusters)
            file.Runs.push_back(DataRun{static_cast<int64_t>(first), end - first, false});
        return true;
    }
    const MftRecords records = session.RecordsOf(found);
    const MftImage::RecordsInUse inUse(records.Image);  // the file's records are copied out of before it ends
    return DecodeFileData(records, found.RecordPosition, &reader, file, pump) && file.HasData;
}

DataCopyOutcome CopyFileData(const FileData& file, PartitionReader& reader, ByteSink& sink, uint64_t limit,
                             const std::function<bool()>& keepGoing) {
    DataCopyOutcome outcome;
    const PartitionGeometry& geometry = reader.Geometry();
    if (file.Resident) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(file.ResidentData.size(), limit));
        if (!sink.Put(file.ResidentData.data(), count, &outcome.Error)) outcome.SinkFailed = true;
    } else {
        uint64_t size = static_cast<uint64_t>(std::max<int64_t>(file.Size, 0));
        const uint64_t partitionBytes = geometry.ClustersToBytes(geometry.ClusterCount());
        if (partitionBytes > 0) size = std::min(size, partitionBytes);
        const bool limited = size > limit;
        size = std::min(size, limit);
        RunWriter writer(sink, static_cast<int64_t>(size));
        const uint64_t unitBytes = geometry.ClustersToBytes(file.CompressionUnitClusters);
        const bool compressed = unitBytes > 0 && unitBytes <= kLargestCompressionUnitBytes;
        const bool copied = compressed ? WriteCompressedUnits(file, reader, writer, keepGoing, outcome, outcome.Error)
                                       : WriteRuns(file.Runs, reader, writer, keepGoing, outcome, outcome.Error);
        if (!copied) {
            outcome.SinkFailed = true;
            return outcome;
        }
        // Runs that end before the file does, or units compressed in a way
        // this code does not know: the file cannot come back whole. (No
        // zeros are added: a damaged record may claim any size.)
        outcome.Incomplete = (!outcome.Stopped && !limited && writer.Missing() > 0) ||
                             (file.CompressionUnitClusters > 0 && !compressed);
    }
    outcome.Incomplete = outcome.Incomplete || file.MissingRecords || file.MissingClusters > 0;
    return outcome;
}

}  // namespace vantrel
