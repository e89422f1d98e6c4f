#include <algorithm>
#include <cstdio>

#include "cli/commands.h"
#include "cli/result_output.h"
#include "carve/file_carver.h"
#include "cli/terminal.h"
#include "scan/record_reading.h"
#include "scan/unreadable_file_bytes.h"

namespace vantrel::cli {

ScanOutcome ScanPartition(CliContext& context, const ScanArguments& args) {
    RecoverySession& session = *context.session;
    if (!session.Listed(static_cast<size_t>(std::max(args.partition, 0)))) ReportDrivesNeedingRights(context);
    const size_t partition = context.ScannablePartition(args.partition);
    TerminalPrompt prompt;
    ScanRequest request;
    request.Partition = partition;
    request.Mask = args.mask;
    request.ShowAllFiles = args.showAllFiles.value_or(context.settings.ShowAllFiles);
    request.Deep = args.deep;
    request.Carve = args.carve || !args.carveTypes.empty() || args.carveAllocated;
    request.CarveAllocated = args.carveAllocated;
    for (size_t from = 0; from < args.carveTypes.size();) {
        const size_t comma = std::min(args.carveTypes.find(',', from), args.carveTypes.size());
        if (comma > from) request.CarveKinds.push_back(args.carveTypes.substr(from, comma - from));
        from = comma + 1;
    }
    if (const std::string unknown = UnknownCarveKind(request.CarveKinds); !unknown.empty())
        throw UsageError("--carve-types: no kind '" + unknown + "' is looked for");
    const PreparedScan prepared = session.PrepareScan(request, prompt, context.texts);
    if (prepared.Refusal == ScanRefusal::BadMask)
        throw UsageError("the file mask '" + prepared.Mask.Text() + "' is malformed: " + prepared.Mask.Error());
    TerminalProgress progress(context.texts, args.quiet);
    ScanOutcome outcome = session.RunScan(prepared, progress);
    if (outcome.FoundCount == 0 && outcome.CarvedFiles == 0)
        prompt.Inform(context.texts.LangText("General", "NotFound", "Found 0 deleted files on this drive!"));
    if (!progress.MftLine().empty()) Print(stderr, "%s\n", progress.MftLine().c_str());
    if (outcome.Stopped) Print(stderr, "Scan stopped; the files found until then are kept.\n");
    if (args.deep)
        Print(stderr, "Deep scan: %zu earlier file system(s) with files found.\n", outcome.EarlierFileSystems);
    if (prepared.Carve)
        Print(stderr, "Files without a record: %zu found (%zu complete) in %llu MiB of unclaimed clusters.\n",
              outcome.CarvedFiles, outcome.CarvedComplete, static_cast<unsigned long long>(outcome.UnclaimedBytes >> 20));
    if (args.carveAllocated && outcome.AllocatedRefused)
        Print(stderr, "Clusters in use were not looked in: the MFT was not read whole, so a record that claims them "
                      "may be missing.\n");
    else if (args.carveAllocated)
        Print(stderr, "Of them, %llu cluster(s) in use that no record claims.\n",
              static_cast<unsigned long long>(outcome.AllocatedUnclaimedClusters));
    return outcome;
}

ResultFilter FilterOf(const ScanArguments& args) {
    std::string why;
    std::optional<ResultFilter> filter =
        ResultFilter::FromText(args.name, args.minSize, args.maxSize, args.since, args.recoverableOnly, &why);
    if (!filter) throw UsageError(why);
    return *filter;
}

int RunScanCommand(CliContext& context, const ScanCommandArguments& args) {
    // Comes before the scan so that a mistyped size or date fails at once, not after a long read.
    const ResultFilter filter = FilterOf(args);
    ScanOutcome outcome = ScanPartition(context, args);
    ScanSession& session = context.session->Found();
    if (args.json) {
        PrintResultsJson(
            session.Results, stdout,
            [&session](const FoundFile& file) { return UnpairedNameUnitsHex(session.RecordsOf(file), file); }, filter,
            [&](const FoundFile& file) { return UnreadableBytesOf(session, context.session->Disks(), file); },
            [&session](const FoundFile& file) { return session.CarvedOf(file); });
    }
    else PrintResultsTable(session.Results, stdout, filter, IsTerminal(stdout));
    // The choice must match the value_or for request.ShowAllFiles in ScanPartition, or the label
    // would misname the records.
    Print(stderr, "%zu file(s) listed; %lld record(s) examined as %s.\n", session.Results.FileCount(),
                 static_cast<long long>(outcome.FoundCount),
                 args.showAllFiles.value_or(context.settings.ShowAllFiles) ? "file records" : "deleted records");
    return kExitDone;
}

}  // namespace vantrel::cli
