#include "restore/file_restore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "disk/partition_reader.h"
#include "ntfs/file_data.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "restore/restore_names.h"

namespace vantrel {
namespace {

class RunWriter {
public:
    RunWriter(platform::OutputFile& out, int64_t size) : out_(out), size_(size) {}

    // Writes up to count bytes of the buffer, never past the file's size.
    bool Put(const unsigned char* data, int64_t count, std::string* error) {
        int64_t take = std::min(count, size_ - accounted_);
        accounted_ += count;
        return take <= 0 || out_.Write(data, static_cast<size_t>(take), error);
    }
    bool Full() const { return accounted_ >= size_; }

private:
    platform::OutputFile& out_;
    int64_t size_;
    int64_t accounted_ = 0;
};

}  // namespace

FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const FoundFile& found,
                              const std::string& folder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing) {
    FileRestoreResult result;
    const PartitionGeometry& geometry = session.ScannedPartition.Geometry;
    FileData file;
    auto pump = [&keepGoing] {
        if (keepGoing) keepGoing();
    };
    if (!DecodeFileData(session.Image, found.RecordPosition, geometry.BytesPerRecord, file, pump) || !file.HasData)
        return result;  // an empty file (size 0) is written as one

    std::string error;
    std::unique_ptr<platform::OutputFile> out;
    if (IsSafeFileName(name)) {
        result.WrittenPath = platform::JoinPath(folder, name);
        out = platform::OutputFile::Create(result.WrittenPath, &error);
    }
    if (!out) {
        result.WrittenPath = platform::JoinPath(folder, fallbackName);
        out = platform::OutputFile::Create(result.WrittenPath, &error);
    }
    if (!out) {
        result.Status = RestoreStatus::CannotCreate;
        result.Error = error;
        result.WrittenPath.clear();
        return result;
    }
    auto fail = [&](const std::string& why) {
        std::string ignored;
        out->Close(&ignored);
        result.Status = RestoreStatus::WriteFailed;
        result.Error = why;
        return result;
    };

    if (file.Resident) {
        if (!out->Write(file.ResidentData.data(), file.ResidentData.size(), &error)) return fail(error);
    } else {
        int64_t size = file.Size;
        const uint64_t partitionBytes = geometry.ClustersToBytes(geometry.ClusterCount());
        if (partitionBytes > 0) size = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(size), partitionBytes));
        RunWriter writer(*out, size);
        PartitionReader reader(disks, session.ScannedPartition);
        const uint64_t clusterBytes = geometry.BytesPerCluster;
        // One block for every file of the run, allocated once and not zeroed:
        // each read fills what it covers and zeroes what it could not read.
        // Blocks hold whole clusters.
        const uint64_t blockBytes = std::max<uint64_t>(kRestoreBlockBytes / clusterBytes, 1) * clusterBytes;
        thread_local std::vector<unsigned char> block;
        if (block.size() < blockBytes) block.resize(blockBytes);
        for (const DataRun& run : file.Runs) {
            if (keepGoing && !keepGoing()) {
                result.Stopped = true;
                break;
            }
            if (writer.Full()) break;
            if (run.Length == 0) continue;
            bool unreadable = false;
            for (uint64_t done = 0; done < run.Length && !writer.Full();) {
                const uint64_t clusters = std::min<uint64_t>(blockBytes / clusterBytes, run.Length - done);
                const uint64_t n = clusters * clusterBytes;
                if (run.Sparse) {
                    std::memset(block.data(), 0, n);
                } else if (!reader.ReadClusters(static_cast<int64_t>(static_cast<uint64_t>(run.Lcn) + done), clusters, block.data())) {
                    unreadable = true;  // the block stays zero
                }
                if (!writer.Put(block.data(), static_cast<int64_t>(n), &error)) return fail(error);
                done += clusters;
            }
            if (unreadable) ++result.UnreadableRuns;
        }
    }
    // The file's own times, not the time of the restore.
    out->SetTimes(found.Times.Created, found.Times.Modified, found.Times.Accessed);
    if (!out->Close(&error)) return fail(error);
    result.Status = RestoreStatus::Restored;
    return result;
}

}  // namespace vantrel
