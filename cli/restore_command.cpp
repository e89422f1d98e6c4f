/*
 * Scans a partition, picks files from what was found and has the session write them into a folder,
 * telling on the way which did not come back whole. The target folder is checked before the scan,
 * and the choice is made after it, because it works on the scan's results. During the restore the
 * session calls the progress object for each file; the tally it returns then gives the summary and
 * the exit code. The small text helpers put the reasons for damage and renaming into words.
 */
#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/result_output.h"
#include "cli/terminal.h"
#include "platform/native_path.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "restore/restore_names.h"
#include "session/restore_plan.h"

namespace vantrel::cli {
namespace {

// The files chosen with --folder and --file (all when none is given), each to
// be written under its folders; says which names matched no found file.
// Files without a record whose check failed are left out unless asked for.
std::vector<RestoreItem> ChooseFiles(const ScanSession& session, const RestoreArguments& args,
                                     const ResultFilter& filter, int& unmatched) {
    const ScanResults& results = session.Results;
    // The filter narrows the choice as well as the names do, so a file given by name can still go
    // unmatched when the filter leaves it out.
    FilesByPath byPath = ChooseFilesByPath(results, args.folders, args.files, filter);
    for (const std::string& f : byPath.UnmatchedFolders) Print(stderr, "No found file lies in folder %s\n", f.c_str());
    for (const std::string& f : byPath.UnmatchedFiles) Print(stderr, "No found file is %s\n", f.c_str());
    // Counted before partial files are dropped below: a file that was found but left out is not
    // reported as missing.
    unmatched = static_cast<int>(byPath.UnmatchedFolders.size() + byPath.UnmatchedFiles.size());
    if (!args.carvePartial) {
        const size_t before = byPath.Chosen.size();
        std::erase_if(byPath.Chosen, [&](const ChosenFile& c) {
            // Null for a file that has a record, and such a file always stays. Only a carved file
            // with a failed check is removed.
            const CarvedFile* carved = session.CarvedOf(results.Folder(c.Folder).Files[c.File]);
            return carved && !carved->Complete;
        });
        if (byPath.Chosen.size() < before)
            Print(stderr, "%zu file(s) without a record left out: their check failed (see --carve-partial)\n",
                  before - byPath.Chosen.size());
    }
    // Chosen files are positions in the results until here; the plan turns them into items that
    // carry the file and the folder to write it under.
    return PlanRestore(results, byPath.Chosen, RestoreLayout::UnderTheirFolders);
}

// The bytes a restored file lost, exactly: ": 512 byte(s) at 4096, …"; the
// first ten stretches, then how many more.
std::string LostText(const std::vector<FileStretch>& lost) {
    constexpr size_t kShown = 10;
    std::string text;
    // With 12 lost stretches the first ten are written out and " and 2 more stretch(es)" follows.
    // An empty list gives an empty text, so the caller can append the result without a test.
    for (size_t i = 0; i < lost.size() && i < kShown; ++i)
        text += (i == 0 ? ": " : ", ") + std::to_string(lost[i].Length) + " byte(s) at " + std::to_string(lost[i].Offset);
    if (lost.size() > kShown) text += " and " + std::to_string(lost.size() - kShown) + " more stretch(es)";
    return text;
}

// The names of the first few rivals for a file's clusters: "a.doc, b.doc and 3 more".
std::string RivalsText(const std::vector<ClusterRival>& rivals, uint64_t notNamed) {
    constexpr size_t kShown = 3;
    std::string text;
    for (size_t i = 0; i < rivals.size() && i < kShown; ++i) text += (i ? ", " : "") + rivals[i].Name;
    // Adds rivals that were only counted to those beyond the first three. Five rivals with
    // notNamed at 2 give three names and 2 + (5 - 3) = 4 more. The size test keeps the unsigned
    // subtraction from wrapping when there are fewer than three.
    const uint64_t more = notNamed + (rivals.size() > kShown ? rivals.size() - kShown : 0);
    if (more > 0) text += " and " + std::to_string(more) + " more";
    return text;
}

// What made a restored file damaged, in a few words.
std::string DamageText(const FoundFile& file, const FileRestoreResult& result, const ClusterContest* contest) {
    std::string text;
    // Several causes can apply to one file, so each is added on its own and they are joined by
    // semicolons.
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (result.UnreadableRuns > 0)
        add(std::to_string(result.UnreadableRuns) + " unreadable part(s) written as zeros" + LostText(result.Lost));
    if (result.Incomplete) add("parts of it are lost with their MFT records");
    if (result.ReadAsZeros) add("its clusters read as zeros: the disk has discarded them");
    // The marker for an unknown share is ruled out first, as it is no percentage to calculate
    // with. A file at 75 is told as 25 % of its clusters lost to others.
    if (file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100) {
        std::string part = std::to_string(100 - file.RecoverablePercent) + " % of its clusters now belong to other files";
        if (contest && !contest->OverwrittenBy.empty())
            part += ": overwritten by " + RivalsText(contest->OverwrittenBy, contest->RivalsNotNamed) + ", deleted later";
        add(part);
    }
    // A different case from the one above: there the later file is known, here the order of
    // writing is not. The contest is null for a file without one.
    if (contest && contest->Contested())
        add("it shares clusters with " + RivalsText(contest->ContestedWith, 0) +
            ", and nothing tells which was written last");
    if (result.Stopped) add("the restore was stopped before its end");
    return text;
}

// Why a file or folder got another name, in a few words.
std::string RenameText(unsigned reasons) {
    std::string text;
    auto add = [&text](const char* part) { text += (text.empty() ? "" : ", ") + std::string(part); };
    // The reasons are bits and may be set together. A forbidden name whose replacement was also
    // taken gives both texts, parted by a comma.
    if (reasons & kNameNotForWindows) add("a name Windows does not allow");
    if (reasons & kNameTaken) add("the name was taken");
    if (reasons & kNameTooLong) add("a name too long for the restore folder");
    return text;
}

// Progress lines on the terminal and one line on stderr for each file that
// did not come back whole.
class TerminalRestoreProgress final : public RestoreProgress {
public:
    // The words for "File" and "of" are looked up once, not for each file. The progress line and
    // the results are held by reference and must outlive this object.
    TerminalRestoreProgress(TerminalProgress& progress, const LanguageFile& texts, const ScanResults& results)
        : progress_(progress),
          results_(results),
          of_(texts.LangText("Drive", "of", "of")),
          file_(texts.LangText("Drive", "File", "File")) {}

    bool KeepGoing() override { return !Interrupted(); }
    void FileStarted(size_t k, size_t n) override {
        // Gives a line such as "File 3 of 20" in the user's language.
        progress_.ShowLine(file_ + " " + std::to_string(k) + " " + of_ + " " + std::to_string(n));
    }
    void FileEnded(const RestoreItem& item, const FileRestoreResult& result) override {
        // The file as the scan listed it, folder and name; the path it was written to can differ
        // and comes from the result. The messages start with a line break so that they do not run
        // into the progress line.
        const std::string name = Shown(item.Section + item.File->Name);
        switch (result.Status) {
            case RestoreStatus::Restored:
                // A restored file can be both renamed and damaged, and then gets a line for each.
                if (result.Renamed())
                    Print(stderr, "\nrenamed: %s restored as %s (%s)\n", name.c_str(), Shown(result.WrittenPath).c_str(),
                          RenameText(result.RenameReasons).c_str());
                // Being restored only means that the file was written. Whether its contents can be
                // relied on is judged from the file, the result and any contest for its clusters
                // together.
                if (const ClusterContest* contest = results_.ContestOf(*item.File); IsDamaged(*item.File, result, contest))
                    Print(stderr, "\ndamaged: %s (%s)\n", Shown(result.WrittenPath).c_str(),
                          Shown(DamageText(*item.File, result, contest)).c_str());
                break;
            case RestoreStatus::NoRecord:
                Print(stderr, "\nskipped: %s (no data to restore)\n", name.c_str());
                break;
            case RestoreStatus::CannotCreateFolder:
            case RestoreStatus::CannotCreate:
                Print(stderr, "\nnot restored: %s (%s)\n", name.c_str(), result.Error.c_str());
                break;
            case RestoreStatus::WriteFailed: break;  // said once the run has ended
        }
    }
    void FolderRenamed(const std::string& section, const FolderRename& rename) override {
        Print(stderr, "\nrenamed: folder %s restored as %s (%s)\n", Shown(section).c_str(), Shown(rename.WrittenPath).c_str(),
              RenameText(rename.Reasons).c_str());
    }

private:
    // Names read from a disk, escaped where they reach a terminal.
    std::string Shown(const std::string& text) const { return terminal_ ? TerminalSafe(text) : text; }

    TerminalProgress& progress_;
    const ScanResults& results_;
    std::string of_, file_;
    // Decided once for stderr. When that is redirected, names are written as they were read,
    // without escapes.
    bool terminal_ = IsTerminal(stderr);
};

// The outcome of every chosen file: the count restored on standard output, as
// scripts read it, and a line on stderr for each other outcome that applies.
void PrintSummary(const RestoreTally& tally, const LanguageFile& texts, int unmatched) {
    // This count includes damaged files, which is why the next lines may have to split it up.
    Print(stdout, "%d %s\n", tally.Restored, texts.LangText("Drive", "Message5", "file(s) restored!").c_str());
    auto line = [](int count, const char* what) {
        if (count > 0) Print(stderr, "%d %s\n", count, what);
    };
    // Left out when it would only repeat the line above. With 10 chosen, 8 restored and 2 of those
    // damaged, the output says 8 restored, then 6 restored whole and 2 with damage.
    if (tally.Restored != tally.Chosen || tally.Damaged > 0) line(tally.Restored - tally.Damaged, "restored whole");
    line(tally.Damaged, "restored with damage (see the lines \"damaged:\" above)");
    line(tally.Renamed, "restored under another name (see the lines \"renamed:\" above)");
    line(tally.NotRestored, "not restored (see the lines \"not restored:\" above)");
    line(tally.Skipped, "skipped: no data left to restore");
    line(tally.Left, "left: the restore ended before them");
    line(unmatched, "asked for but not found");
}

}  // namespace

int RunRestoreCommand(CliContext& context, const RestoreArguments& args) {
    const ResultFilter filter = FilterOf(args);
    RecoverySession& session = *context.session;
    const size_t partition = context.ScannablePartition(args.partition);
    std::error_code ec;
    // Makes a relative folder absolute against the current directory, so that the check and the
    // restore get the same full path. This form of the call reports errors through ec instead of
    // throwing.
    const std::string target = platform::Utf8Path(std::filesystem::absolute(platform::NativePath(args.to), ec));
    // Asked before the scan, so that a wrong folder costs no time; the restore asks again.
    const DestinationCheck destination = session.CheckRestoreFolder(target, partition);
    const std::string another = context.texts.LangText("Drive", "Message3", "Select another folder to save restored files!");
    // A folder known to be on the scanned partition is refused whatever the flags say, since
    // writing there could overwrite the very clusters to be restored. The trust flag helps only
    // where the place cannot be told.
    if (destination.Verdict == DestinationVerdict::OnSource)
        throw UsageError(another + " (" + destination.Reason + ")");
    if (destination.Verdict == DestinationVerdict::Unknown && !args.trustFolder)
        throw UsageError(another + " (" + destination.Reason + "; choose a folder on another drive, or give " +
                         "--trust-restore-folder if you know it lies elsewhere)");

    // Must come before the choice below, which reads the scan's results from session.Found().
    ScanPartition(context, args);

    int unmatched = 0;
    const std::vector<RestoreItem> chosen = ChooseFiles(session.Found(), args, filter, unmatched);
    TerminalProgress progress(context.texts, args.quiet);
    // Refers to the progress line made just before it and to the session's results, so no new scan
    // may replace those while the restore runs.
    TerminalRestoreProgress restoreProgress(progress, context.texts, session.Found().Results);
    const RestoreTally tally =
        session.Restore(RestoreRequest{target, args.trustFolder}, chosen, restoreProgress);
    // Empties the progress line before the closing messages.
    progress.ShowLine("");
    // Refused by the restore's own check of the folder. No summary is printed then; main reports
    // the reason as bad input.
    if (tally.Refused) throw UsageError(another + " (" + tally.RefusedReason + ")");
    // The failed write is named here because FileEnded says nothing about it. It is tested before
    // Stopped, so the cause is what the user reads.
    if (tally.WriteFailed)
        Print(stderr, "Restore ended: writing %s failed: %s\n", tally.Failure.WrittenPath.c_str(),
              tally.Failure.Error.c_str());
    else if (tally.Stopped)
        Print(stderr, "Restore stopped.\n");
    PrintSummary(tally, context.texts, unmatched);
    // Full success needs every chosen file whole and every name given on the command line matched.
    // One mistyped --file among good ones is enough for the code that reports failures.
    return tally.AllWhole() && unmatched == 0 ? kExitDone : kExitDoneWithFailures;
}

}  // namespace vantrel::cli
