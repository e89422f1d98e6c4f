#include <cstdio>
#include <filesystem>
#include <set>

#include "cli/commands.h"
#include "cli/terminal.h"
#include "platform/native_path.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "platform/volume_location.h"
#include "restore/restore_run.h"
#include "restore/restore_names.h"

namespace vantrel::cli {
namespace {

std::string WithTrailingBackslash(std::string section) {
    if (section.empty() || section.back() != '\\') section += '\\';
    return section;
}

// The deepest folder of the path that exists already.
std::string ExistingAncestor(std::filesystem::path path) {
    std::error_code ec;
    while (!path.empty() && !std::filesystem::exists(path, ec)) {
        if (path == path.parent_path()) break;
        path = path.parent_path();
    }
    return platform::Utf8Path(path);
}

// The files chosen with --folder and --file (all when none is given), each to
// be written under target in its folders.
std::vector<RestoreItem> ChooseFiles(const ScanResults& results, const RestoreArguments& args,
                                     const ResultFilter& filter, const std::string& target, int& unmatched) {
    std::set<std::string> folders, files;
    for (const auto& f : args.folders) folders.insert(results.Folding().Fold(WithTrailingBackslash(f)));
    for (const auto& f : args.files) files.insert(results.Folding().Fold(f));
    std::set<std::string> usedFolders, usedFiles;
    std::vector<RestoreItem> chosen;
    const bool all = folders.empty() && files.empty();
    for (size_t found : results.FoldersWithFiles()) {
        const std::string section = results.PathOf(found);
        std::string foldedSection = results.Folding().Fold(section);
        std::string folder = target;
        for (const auto& part : RestoreFolderNames(results, found)) folder = platform::JoinPath(folder, part);
        int row = 0;
        for (const FoundFile& file : results.Folder(found).Files) {
            std::string foldedFile = foldedSection + results.Folding().Fold(file.Name);
            bool byFolder = folders.count(foldedSection) != 0, byFile = files.count(foldedFile) != 0;
            if (byFolder) usedFolders.insert(foldedSection);
            if (byFile) usedFiles.insert(foldedFile);
            if ((all || byFolder || byFile) && filter.Matches(file)) chosen.push_back(RestoreItem{&file, section, folder, row});
            ++row;
        }
    }
    unmatched = 0;
    for (const auto& f : args.folders)
        if (!usedFolders.count(results.Folding().Fold(WithTrailingBackslash(f)))) {
            Print(stderr, "No found file lies in folder %s\n", f.c_str());
            ++unmatched;
        }
    for (const auto& f : args.files)
        if (!usedFiles.count(results.Folding().Fold(f))) {
            Print(stderr, "No found file is %s\n", f.c_str());
            ++unmatched;
        }
    return chosen;
}

// What made a restored file damaged, in a few words.
std::string DamageText(const FoundFile& file, const FileRestoreResult& result) {
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    if (result.UnreadableRuns > 0) add(std::to_string(result.UnreadableRuns) + " unreadable part(s) written as zeros");
    if (result.Incomplete) add("parts of it are lost with their MFT records");
    if (result.ReadAsZeros) add("its clusters read as zeros: the disk has discarded them");
    if (file.RecoverablePercent != kUnknownRecoverable && file.RecoverablePercent < 100)
        add(std::to_string(100 - file.RecoverablePercent) + " % of its clusters now belong to other files");
    return text;
}

// Progress lines on the terminal and one line on stderr for each file that
// did not come back whole.
class TerminalRestoreProgress final : public RestoreProgress {
public:
    TerminalRestoreProgress(TerminalProgress& progress, const LanguageFile& texts)
        : progress_(progress), of_(texts.LangText("Drive", "of", "of")), file_(texts.LangText("Drive", "File", "File")) {}

    bool KeepGoing() override { return !Interrupted(); }
    void FileStarted(size_t k, size_t n) override {
        progress_.ShowLine(file_ + " " + std::to_string(k) + " " + of_ + " " + std::to_string(n));
    }
    void FileEnded(const RestoreItem& item, const FileRestoreResult& result) override {
        const std::string name = item.Section + item.File->Name;
        switch (result.Status) {
            case RestoreStatus::Restored:
                if (result.Renamed)
                    Print(stderr, "\nrenamed: %s restored as %s (a name Windows does not allow)\n", name.c_str(),
                          result.WrittenPath.c_str());
                if (IsDamaged(*item.File, result))
                    Print(stderr, "\ndamaged: %s (%s)\n", result.WrittenPath.c_str(),
                                 DamageText(*item.File, result).c_str());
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

private:
    TerminalProgress& progress_;
    std::string of_, file_;
};

}  // namespace

int RunRestoreCommand(CliContext& context, const RestoreArguments& args) {
    const ResultFilter filter = FilterOf(args);
    const SelectedPartition partition = context.SelectListedPartition(args.partition);
    const PartitionGeometry& geometry = partition.Geometry;
    std::error_code ec;
    const std::string target = platform::Utf8Path(std::filesystem::absolute(platform::NativePath(args.to), ec));
    if (platform::FolderLiesOnDriveRange(ExistingAncestor(platform::NativePath(target)), context.disks.DrivePath(partition.Drive),
                                         geometry.DriveByteOffset(), geometry.ByteSize()))
        throw UsageError(context.texts.LangText("Drive", "Message3", "Select another folder to save restored files!") +
                         " (" + target + " lies on the partition being scanned)");
    if (!platform::CreateFolders(target))
        throw UsageError(context.texts.LangText("Drive", "Message2", "Folder to save restored files does not exist!") +
                         " (" + target + ")");

    ScanSession session;
    ScanPartition(context, args, session);

    int unmatched = 0;
    const std::vector<RestoreItem> chosen = ChooseFiles(session.Results, args, filter, target, unmatched);
    TerminalProgress progress(context.texts, args.quiet);
    TerminalRestoreProgress restoreProgress(progress, context.texts);
    const RestoreTally tally = RestoreFiles(session, context.disks, chosen, restoreProgress);
    progress.ShowLine("");
    if (tally.WriteFailed) {
        Print(stderr, "Restore ended: writing %s failed: %s\n", tally.Failure.WrittenPath.c_str(),
                     tally.Failure.Error.c_str());
        return kExitDoneWithFailures;
    }
    if (Interrupted()) Print(stderr, "Restore stopped.\n");
    Print(stdout, "%d %s\n", tally.Restored, context.texts.LangText("Drive", "Message5", "file(s) restored!").c_str());
    const int failures = unmatched + tally.Damaged + tally.NotRestored;
    return failures > 0 ? kExitDoneWithFailures : kExitDone;
}

}  // namespace vantrel::cli
