/*
 * Turns the image command's arguments into one imaging request, runs it through the session and
 * tells the outcome on standard error. The source is settled first, since a drive that cannot be
 * found or opened ends the command before anything is requested. While the run goes on, the
 * session calls the progress object, which draws and also passes on Ctrl-C. Afterwards the outcome
 * decides between a usage error, a partial result and a finished image.
 */
#include <cstdio>

#include "cli/commands.h"
#include "cli/terminal.h"
#include "frontend/imaging_texts.h"
#include "session/restore_plan.h"

namespace vantrel::cli {
namespace {

// The run's progress on one line of stderr (on a terminal), and Ctrl-C as its stop.
class TerminalImagingProgress final : public ImagingProgress {
public:
    // Whether to draw is settled once here. With --quiet or a redirected stderr no control codes
    // are written, yet KeepGoing still answers.
    TerminalImagingProgress(const LanguageFile& texts, bool quiet) : texts_(texts), draw_(!quiet && IsTerminal(stderr)) {}
    ~TerminalImagingProgress() override { End(); }

    bool KeepGoing() override { return !Interrupted(); }
    void Report(const ImagingReport& report) override {
        if (!draw_) return;
        drawn_ = true;
        // Returns to the line's start and erases it before writing, so a shorter text leaves no
        // tail of a longer one.
        Print(stderr, "\r\033[K%s", ImagingProgressText(texts_, report).c_str());
    }
    void End() {
        // Called by the command and again by the destructor; the flag makes the second call do
        // nothing. The destructor covers a run left by an exception.
        if (drawn_) Print(stderr, "\r\033[K");
        drawn_ = false;
    }

private:
    const LanguageFile& texts_;
    bool draw_;
    bool drawn_ = false;
};

}  // namespace

int RunImageCommand(CliContext& context, const ImageArguments& args) {
    RecoverySession& session = *context.session;
    std::string why;
    // A negative partition is raised to 0 before the cast, since -1 as size_t would be a huge
    // number. 0 stands for the whole drive.
    const std::optional<ImagingSource> source =
        session.ImagingSourceOf(args.drive, static_cast<size_t>(std::max(args.partition, 0)), &why);
    if (!source) {
        ReportDrivesNeedingRights(context);
        throw UsageError(why);
    }
    ImagingRequest request;
    request.Source = *source;
    request.ImagePath = args.to;
    // With --to disk.img and no --map, the map is disk.img.map.
    request.MapPath = args.map.empty() ? args.to + ".map" : args.map;
    request.Settings.SectorBytes = source->SectorBytes;
    request.Settings.RetryPasses = args.retryPasses;
    request.DeletedFilesFirst = !args.noDeletedFirst;
    // Filled in by the callback below while ImageDrive runs, so it is read only after that call.
    // The callback holds references to this and to args; both must outlive the request's use.
    size_t unmatched = 0;
    if (!args.folders.empty() || !args.files.empty())
        request.ChooseFiles = [&args, &unmatched](const ScanResults& results) {
            const FilesByPath byPath = ChooseFilesByPath(results, args.folders, args.files, ResultFilter{});
            unmatched = byPath.UnmatchedFolders.size() + byPath.UnmatchedFiles.size();
            std::vector<const FoundFile*> chosen;
            // These point into the scan results handed to the callback, so they are good only as
            // long as those results stay in place.
            for (const ChosenFile& c : byPath.Chosen) chosen.push_back(&results.Folder(c.Folder).Files[c.File]);
            return chosen;
        };
    request.TrustFolder = args.trustFolder;
    // The command as the map's comments tell it: its own arguments only (a key given to the program stays out).
    request.CommandLine = "vantrel-cli image " + std::to_string(args.drive) +
                          (args.partition > 0 ? " --partition " + std::to_string(args.partition) : "") + " --to " +
                          request.ImagePath + " --map " + request.MapPath;
    TerminalImagingProgress progress(context.texts, args.quiet);
    const ImagingOutcome outcome = session.ImageDrive(request, progress);
    // Clears the progress line before the messages below, which would otherwise be written onto
    // its end.
    progress.End();
    // A refusal becomes bad input. An error without a refusal is told further down, after the
    // figures for what was rescued.
    if (outcome.Refusal != ImagingRefusal::None) throw UsageError(outcome.Error);

    const ImagingReport& r = outcome.Last;
    if (outcome.Resumed) Print(stderr, "Went on from the map %s.\n", request.MapPath.c_str());
    Print(stderr, "%s of %s rescued into %s; map %s.\n", ByteCountText(r.Rescued).c_str(),
          ByteCountText(r.Size).c_str(), request.ImagePath.c_str(), request.MapPath.c_str());
    if (unmatched > 0)
        Print(stderr, "%zu of the folders and files given were not found on the drive; the others were saved first.\n",
              unmatched);
    if (outcome.DeletedFiles > 0)
        Print(stderr, "The clusters of %llu deleted file(s) were saved before the rest.\n",
              static_cast<unsigned long long>(outcome.DeletedFiles));
    if (r.BadAreas > 0)
        Print(stderr, "%zu bad area(s), %s in all, could not be read; they are zeros in the image and marked bad in the "
                      "map.\n", r.BadAreas, ByteCountText(r.BadBytes).c_str());
    if (!outcome.Error.empty()) {
        Print(stderr, "Imaging stopped: %s.\n", outcome.Error.c_str());
        return kExitDoneWithFailures;
    }
    if (!outcome.Finished) {
        Print(stderr, "Imaging stopped; %s are still to be read. Run the same command again to go on.\n",
              ByteCountText(r.Unfinished).c_str());
        return kExitDoneWithFailures;
    }
    // Even a run that reached its end reports failures when some areas stayed unreadable, so a
    // script can tell a full image from one with gaps.
    return r.BadAreas > 0 ? kExitDoneWithFailures : kExitDone;
}

}  // namespace vantrel::cli
