#include <cstdio>

#include "cli/commands.h"
#include "cli/result_output.h"
#include "cli/terminal.h"
#include "platform/mask_matcher.h"

namespace vantrel::cli {

ScanOutcome ScanPartition(CliContext& context, const ScanArguments& args, ScanSession& session) {
    Selection selection = context.SelectListedPartition(args.partition);
    std::string mask = TrimFileMask(args.mask);
    std::string maskError;
    if (mask != kEveryNameMask && !platform::FileMask::Compile(mask, &maskError))
        throw UsageError("the file mask '" + mask + "' is malformed: " + maskError);

    ScanFlags flags;
    TerminalPrompt prompt;
    TerminalProgress progress(flags, args.quiet);
    MemoryFolderTree tree;
    DeletedFileScan scan(context.disks, context.texts, prompt, progress, tree, flags);
    ScanOptions options;
    options.FileMask = mask;
    options.ShowAllFiles = args.showAllFiles.value_or(context.settings.ShowAllFiles);
    ScanOutcome outcome = scan.Run(selection, options, session);
    if (outcome.Stopped) std::fprintf(stderr, "Scan stopped; the files found until then are kept.\n");
    return outcome;
}

int RunScanCommand(CliContext& context, const ScanCommandArguments& args) {
    ScanSession session;
    ScanOutcome outcome = ScanPartition(context, args, session);
    if (args.json) PrintResultsJson(session.Results, stdout);
    else PrintResultsTable(session.Results, stdout);
    std::fprintf(stderr, "%zu file(s) listed; %d record(s) examined as %s.\n", session.Results.EntryCount(),
                 outcome.FoundCount,
                 args.showAllFiles.value_or(context.settings.ShowAllFiles) ? "file records" : "deleted records");
    return kExitDone;
}

}  // namespace vantrel::cli
