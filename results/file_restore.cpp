/*
 * Copies the data of one found file from the scanned volume, or from its MFT record, into a new
 * file. RestoreFile decodes the record into session.CurrentFile, creates the output under the
 * found name or the fallback, then writes the resident data or the clusters of each run in order.
 * RunWriter counts what passes through and cuts the last cluster at the file's size. Clusters that
 * cannot be read are written as zeros and counted, so one bad spot does not end the restore.
 */
#include "results/file_restore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ntfs/run_list.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "results/restore_names.h"

namespace vantrel {
namespace {

class RunWriter {
public:
    RunWriter(platform::OutputFile& out, int64_t size) : out_(out), size_(size) {}

    // Writes up to count bytes of the buffer, never past the file's size.
    bool Put(const unsigned char* data, int64_t count, std::string* error) {
        // For a size of 5000 and two puts of 4096 bytes, the first writes 4096 and the second only
        // 904; accounted_ is then 8192 and Full() is true.
        int64_t take = std::min(count, size_ - accounted_);
        accounted_ += count;
        // Having nothing left to write counts as success; only a failed write returns false.
        return take <= 0 || out_.Write(data, static_cast<size_t>(take), error);
    }
    bool Full() const { return accounted_ >= size_; }

private:
    platform::OutputFile& out_;
    int64_t size_;
    int64_t accounted_ = 0;
};

}  // namespace

FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const std::string& value,
                              const std::string& folder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing) {
    FileRestoreResult result;
    std::optional<int32_t> position = RecordPositionOf(value);
    if (!position) return result;
    TMFTFile& file = session.CurrentFile;
    // The answer is ignored here, so a stop asked for while the record is decoded takes effect at
    // the run loop.
    auto pump = [&keepGoing] {
        if (keepGoing) keepGoing();
    };
    // Up to this point nothing has been created, so a bad position, an undecodable record or an
    // empty file returns the result as it started and leaves no output behind.
    if (!DecodeFileData(session.MFTImage, *position, file, pump) || file.Size <= 0) return result;

    std::string error;
    std::unique_ptr<platform::OutputFile> out;
    if (IsSafeFileName(name)) {
        result.WrittenPath = platform::JoinPath(folder, name);
        out = platform::OutputFile::Create(result.WrittenPath, &error);
    }
    // Reached both when the found name is not usable and when creating it failed; WrittenPath
    // follows the name tried last.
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
        // An error from this close is dropped, so the failure that led here is the one reported.
        std::string ignored;
        out->Close(&ignored);
        result.Status = RestoreStatus::WriteFailed;
        result.Error = why;
        return result;
    };

    if (file.Resident) {
        if (!out->Write(file.ResidentData.data(), static_cast<size_t>(file.ResidentLength), &error)) return fail(error);
    } else {
        const Selection& partition = session.ScannedPartition;
        int64_t size = file.Size;
        int64_t partitionBytes = static_cast<int64_t>(partition.PartitionClusterCount) * kClusterSize;
        // A damaged record may claim any size; no file is taken to be larger than its partition. A
        // cluster count of zero leaves the size as the record gives it.
        if (partitionBytes > 0) size = std::min(size, partitionBytes);
        RunWriter writer(*out, size);
        // One block for every file of the run, allocated once and not zeroed:
        // each read fills what it covers and zeroes what it could not read.
        thread_local std::unique_ptr<unsigned char[]> block(new unsigned char[kRestoreBlockBytes]);
        for (const std::string& line : file.RunList) {
            // Asked once per run, not per block, so a long run is finished before a stop is seen.
            // The file is still closed below, and Stopped is what tells it from a full restore.
            if (keepGoing && !keepGoing()) {
                result.Stopped = true;
                break;
            }
            if (writer.Full()) break;
            std::optional<DataRun> run = ParseRunLine(line);
            if (!run || run->Length <= 0) continue;
            const int64_t runBytes = static_cast<int64_t>(run->Length) * kClusterSize;
            bool unreadable = false;
            for (int64_t done = 0; done < runBytes && !writer.Full();) {
                const int64_t n = std::min<int64_t>(kRestoreBlockBytes, runBytes - done);
                // A sparse run has no clusters on the volume; its zeros are written out so that
                // the data after it keeps its offset.
                if (run->Sparse) {
                    std::memset(block.get(), 0, static_cast<size_t>(n));
                } else {
                    auto sector = static_cast<uint32_t>(
                        ClusterToSector(run->Lcn + done / kClusterSize, partition.PartitionStartSector));
                    if (!disks.ReadSectors(partition.SelectedDrive, sector, block.get(), static_cast<uint32_t>(n)))
                        unreadable = true;  // the block stays zero
                }
                if (!writer.Put(block.get(), n, &error)) return fail(error);
                done += n;
            }
            // Counts the run once, however many of its blocks could not be read.
            if (unreadable) ++result.UnreadableRuns;
        }
    }
    // Closing can fail too, so the file counts as restored only after it succeeds.
    if (!out->Close(&error)) return fail(error);
    result.Status = RestoreStatus::Restored;
    return result;
}

}  // namespace vantrel
