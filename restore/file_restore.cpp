/*
 * Turns one found file into a new file on the target. The records are decoded first, so a file
 * that cannot be decoded returns with the default status NoRecord before anything is created. The
 * target then makes the file, and CopyFileData sends the data through a sink that writes each
 * block and reports its size. The overload taking a folder path opens a target and hands over to
 * the one taking a RestoreTarget.
 */
#include "restore/file_restore.h"

#include <memory>

#include "platform/output_file.h"

namespace vantrel {
namespace {

// The restored file, counting what is written for the restore's progress.
class OutputFileSink final : public ByteSink {
public:
    // Both arguments are kept as references, so the output file and the callback must outlive the
    // sink.
    OutputFileSink(platform::OutputFile& out, const std::function<void(uint64_t)>& wrote) : out_(out), wrote_(wrote) {}
    bool Put(const unsigned char* data, size_t count, std::string* error) override {
        if (!out_.Write(data, count, error)) return false;
        // Reported only after the write succeeded, so a refused block never counts as progress.
        if (wrote_) wrote_(count);
        return true;
    }

private:
    platform::OutputFile& out_;
    const std::function<void(uint64_t)>& wrote_;
};

}  // namespace

FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const FoundFile& found, RestoreTarget& target,
                              size_t keptFolder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing, const std::function<void(uint64_t)>& wrote) {
    FileRestoreResult result;
    // A file of an earlier file system reads with that file system's cluster size.
    PartitionReader reader(disks, session.PartitionOf(found));
    FileData file;
    if (!DecodeFoundFile(session, reader, found, file, keepGoing)) return result;  // an empty file (size 0) is written as one

    NewFile made = target.CreateFile(session.Results, keptFolder, name, fallbackName);
    result.RenameReasons = made.Reasons;
    if (!made.File) {
        result.Status = made.FolderFailed ? RestoreStatus::CannotCreateFolder : RestoreStatus::CannotCreate;
        result.Error = made.Error;
        return result;
    }
    result.WrittenPath = made.Path;
    std::string error;
    std::unique_ptr<platform::OutputFile> out = std::move(made.File);
    // Closes the output and drops any error from that close, so that the reason passed in is the
    // one reported. WrittenPath is already set by then and stays in the result.
    auto fail = [&](const std::string& why) {
        std::string ignored;
        out->Close(&ignored);
        result.Status = RestoreStatus::WriteFailed;
        result.Error = why;
        return result;
    };

    OutputFileSink sink(*out, wrote);
    const DataCopyOutcome copied = CopyFileData(file, reader, sink, UINT64_MAX, keepGoing);
    // Only a sink failure makes the copy a failed write. Unreadable runs, lost parts or a stop are
    // recorded in the result, and the file still ends as Restored.
    if (copied.SinkFailed) return fail(copied.Error);
    result.UnreadableRuns = copied.UnreadableRuns;
    result.Lost = copied.Lost;
    result.Incomplete = copied.Incomplete;
    result.ReadAsZeros = copied.ReadAsZeros;
    result.Stopped = copied.Stopped;
    // The file's own times, not the time of the restore.
    out->SetTimes(found.Times.Created, found.Times.Modified, found.Times.Accessed);
    // Restored is set only once Close has succeeded; a failing close is reported like a failed
    // write.
    if (!out->Close(&error)) return fail(error);
    result.Status = RestoreStatus::Restored;
    return result;
}

FileRestoreResult RestoreFile(ScanSession& session, SectorAccess& disks, const FoundFile& file,
                              const std::string& folder, const std::string& name, const std::string& fallbackName,
                              const std::function<bool()>& keepGoing, const std::function<void(uint64_t)>& wrote) {
    std::string error;
    std::unique_ptr<RestoreTarget> target = RestoreTarget::Open(folder, &error);
    if (!target) {
        FileRestoreResult result;
        result.Status = RestoreStatus::CannotCreateFolder;
        result.Error = error;
        return result;
    }
    return RestoreFile(session, disks, file, *target, ScanResults::kNoFolder, name, fallbackName, keepGoing, wrote);
}

}  // namespace vantrel
