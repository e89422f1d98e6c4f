// The look for files without a record, after a scan: the carver over the
// clusters the scan found unclaimed, its files listed by kind.
#include <algorithm>

#include "carve/file_carver.h"
#include "carve/lost_file_names.h"
#include "session/recovery_session.h"

namespace vantrel {

void RecoverySession::CarveFiles(const PreparedScan& scan, ScanEvents& events, ScanOutcome& outcome) {
    if (found_.Unclaimed.empty()) return;
    PartitionReader reader(disks_, found_.ScannedPartition);
    CarveProgress progress;
    progress.KeepGoing = [&events] {
        events.Poll();
        return !events.Requests().StopAsked() && !events.Requests().SkipAsked();
    };
    progress.Report = [&events](uint64_t done, uint64_t total, size_t files) { events.CarvingProgress(done, total, files); };
    CarveOutcome carved =
        CarveUnclaimed(reader, found_.Unclaimed, CarveRequest{scan.CarveKinds}, progress, found_.Free);
    events.Requests().ClearSkip();
    outcome.Stopped = outcome.Stopped || events.Requests().StopAsked();
    outcome.UnclaimedBytes = carved.UnclaimedBytes;
    if (carved.Files.empty()) return;

    // Names the folders' indexes still keep of files no record describes.
    const std::vector<LostFileName> names = FindLostFileNames(found_.Records(), reader, progress.KeepGoing);
    const std::vector<long> named = MatchLostNames(carved.Files, names);

    if (found_.Results.FolderCount() == 0) found_.Results.Start(found_.ScannedPartition.Drive);
    const size_t top = found_.Results.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::WithoutRecord, 0},
                                               kWithoutRecordPathName);
    std::vector<std::string> kinds;  // each kind's folder is numbered by its first file
    for (size_t i = 0; i < carved.Files.size(); ++i) {
        CarvedFile& file = carved.Files[i];
        auto known = std::find(kinds.begin(), kinds.end(), file.Kind);
        if (known == kinds.end()) known = kinds.insert(kinds.end(), file.Kind);
        const size_t folder = found_.Results.FolderIn(
            top, FolderKey{FolderKind::WithoutRecord, static_cast<uint64_t>(known - kinds.begin()) + 1}, file.Kind);
        FoundFile found;
        // Its kind and its first cluster: what can be said of a file without a record.
        found.Name = file.Kind + "_" + std::to_string(file.Clusters.empty() ? 0 : file.Clusters.front().first) + "." +
                     file.Kind;
        found.Source = kCarvedSource;
        found.RecordPosition = found_.Carved.size();
        found.Size = static_cast<int64_t>(file.Size);
        found.Deleted = true;
        found.Times = NtfsTimes{-1, -1, -1, -1};  // no record keeps its times
        found.RecoverablePercent = file.Complete ? 100 : kUnknownRecoverable;
        if (named[i] >= 0) {  // as its folder last listed it
            const LostFileName& name = names[static_cast<size_t>(named[i])];
            found.Name = name.Name;
            found.Times = name.Times;
            file.NamedFrom = "index";
        } else if (!file.MetadataName.empty()) {  // as it calls itself
            found.Name = file.MetadataName + "." + file.Kind;
            file.NamedFrom = "metadata";
        }
        // Files of one kind that call themselves alike ("Scan.pdf" twice) are numbered.
        if (!found_.Results.AddUnderFreeName(folder, std::move(found))) continue;
        ++outcome.CarvedFiles;
        if (file.Complete) ++outcome.CarvedComplete;
        found_.Carved.push_back(std::move(file));
    }
}

}  // namespace vantrel
