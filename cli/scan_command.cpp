#include <cstdio>

#include "cli/commands.h"
#include "cli/result_output.h"
#include "cli/terminal.h"
#include "disk/boot_sector_check.h"
#include "frontend/boot_sector_repair.h"
#include "ntfs/record_reading.h"
#include "util/mask_matcher.h"

namespace vantrel::cli {

ScanOutcome ScanPartition(CliContext& context, const ScanArguments& args, ScanSession& session) {
    if (args.partition < 1 || static_cast<size_t>(args.partition) > context.partitions.size())
        ReportDrivesNeedingRights(context);
    SelectedPartition partition = context.SelectListedPartition(args.partition);
    const util::NameFilter filter = util::NameFilter::FromUserText(args.mask);
    if (!filter.Valid())
        throw UsageError("the file mask '" + filter.Text() + "' is malformed: " + filter.Error());

    TerminalPrompt prompt;
    const BootSectorCheck boot = CheckBootSector(context.disks, partition);
    OfferBootSectorRepair(context.disks, partition, boot, prompt, context.texts);
    TerminalProgress progress(context.texts, args.quiet);
    DeletedFileScan scan(context.disks, progress);
    ScanOptions options;
    options.FileMask = filter.Text();
    options.ShowAllFiles = args.showAllFiles.value_or(context.settings.ShowAllFiles);
    options.Deep = args.deep;
    ScanOutcome outcome = scan.Run(OpenNtfsVolume(partition, boot.Volume), options, session);
    if (outcome.FoundCount == 0)
        prompt.Inform(context.texts.LangText("General", "NotFound", "Found 0 deleted files on this drive!"));
    if (!progress.MftLine().empty()) Print(stderr, "%s\n", progress.MftLine().c_str());
    if (outcome.Stopped) Print(stderr, "Scan stopped; the files found until then are kept.\n");
    if (args.deep)
        Print(stderr, "Deep scan: %zu earlier file system(s) with files found.\n", outcome.EarlierFileSystems);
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
    const ResultFilter filter = FilterOf(args);
    ScanSession session;
    ScanOutcome outcome = ScanPartition(context, args, session);
    if (args.json) {
        PrintResultsJson(
            session.Results, stdout,
            [&session](const FoundFile& file) { return UnpairedNameUnitsHex(session.RecordsOf(file), file); }, filter);
    }
    else PrintResultsTable(session.Results, stdout, filter, IsTerminal(stdout));
    Print(stderr, "%zu file(s) listed; %lld record(s) examined as %s.\n", session.Results.FileCount(),
                 static_cast<long long>(outcome.FoundCount),
                 args.showAllFiles.value_or(context.settings.ShowAllFiles) ? "file records" : "deleted records");
    return kExitDone;
}

}  // namespace vantrel::cli
