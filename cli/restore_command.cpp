#include <cstdio>
#include <filesystem>
#include <set>

#include "cli/commands.h"
#include "cli/terminal.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "platform/volume_location.h"
#include "results/file_restore.h"
#include "results/restore_names.h"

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
    return path.string();
}

struct Choice {
    std::string section;
    std::string name;
    int row;  // the file's place in its folder's list, for the fallback name
};

std::vector<Choice> ChooseFiles(const ScanResults& results, const RestoreArguments& args, int& unmatched) {
    std::set<std::string> folders, files;
    for (const auto& f : args.folders) folders.insert(platform::FoldCase(WithTrailingBackslash(f)));
    for (const auto& f : args.files) files.insert(platform::FoldCase(f));
    std::set<std::string> usedFolders, usedFiles;
    std::vector<Choice> chosen;
    const bool all = folders.empty() && files.empty();
    for (const auto& section : results.SectionNames()) {
        std::string foldedSection = platform::FoldCase(section);
        int row = 0;
        for (const auto& name : results.ReadSection(section)) {
            std::string foldedFile = foldedSection + platform::FoldCase(name);
            bool byFolder = folders.count(foldedSection) != 0, byFile = files.count(foldedFile) != 0;
            if (byFolder) usedFolders.insert(foldedSection);
            if (byFile) usedFiles.insert(foldedFile);
            if (all || byFolder || byFile) chosen.push_back(Choice{section, name, row});
            ++row;
        }
    }
    unmatched = 0;
    for (const auto& f : args.folders)
        if (!usedFolders.count(platform::FoldCase(WithTrailingBackslash(f)))) {
            std::fprintf(stderr, "No found file lies in folder %s\n", f.c_str());
            ++unmatched;
        }
    for (const auto& f : args.files)
        if (!usedFiles.count(platform::FoldCase(f))) {
            std::fprintf(stderr, "No found file is %s\n", f.c_str());
            ++unmatched;
        }
    return chosen;
}

}  // namespace

int RunRestoreCommand(CliContext& context, const RestoreArguments& args) {
    const Selection selection = context.SelectListedPartition(args.partition);
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(args.to, ec);
    std::string drivePath = context.disks.DrivePath(selection.SelectedDrive);
    uint64_t sectors = static_cast<uint64_t>(static_cast<uint32_t>(selection.PartitionClusterCount)) * 8;
    if (platform::FolderLiesOnDriveRange(ExistingAncestor(target), drivePath,
                                         static_cast<uint32_t>(selection.PartitionStartSector), sectors))
        throw UsageError(context.texts.LangText("Drive", "Message3", "Select another folder to save restored files!") +
                         " (" + target.string() + " lies on the partition being scanned)");
    if (!platform::CreateFolders(target.string()))
        throw UsageError(context.texts.LangText("Drive", "Message2", "Folder to save restored files does not exist!") +
                         " (" + target.string() + ")");

    ScanSession session;
    ScanPartition(context, args, session);

    int unmatched = 0;
    std::vector<Choice> chosen = ChooseFiles(session.Results, args, unmatched);
    ScanFlags flags;
    flags.ScanRunning = true;
    TerminalProgress progress(flags, args.quiet);
    int restored = 0, failures = unmatched, k = 0;
    const std::string of = context.texts.LangText("Drive", "of", "of");
    const std::string fileWord = context.texts.LangText("Drive", "File", "File");
    for (const Choice& choice : chosen) {
        if (Interrupted()) break;
        ++k;
        progress.ShowLine(fileWord + " " + std::to_string(k) + " " + of + " " + std::to_string(chosen.size()));
        std::string folder = target.string();
        for (const auto& part : SectionFolders(choice.section)) folder = platform::JoinPath(folder, part);
        if (!platform::CreateFolders(folder)) {
            std::fprintf(stderr, "\nnot restored: %s%s (cannot create folder %s)\n", choice.section.c_str(),
                         choice.name.c_str(), folder.c_str());
            ++failures;
            continue;
        }
        FileRestoreResult result =
            RestoreFile(session, context.disks, session.Results.Read(choice.section, choice.name), folder,
                        choice.name, FallbackFileName(choice.row), [] { return !Interrupted(); });
        switch (result.Status) {
            case RestoreStatus::Restored:
                ++restored;
                if (result.UnreadableRuns > 0) {
                    std::fprintf(stderr, "\ndamaged: %s (%d unreadable run(s) written as zeros)\n",
                                 result.WrittenPath.c_str(), result.UnreadableRuns);
                    ++failures;
                }
                break;
            case RestoreStatus::NoRecord:
                std::fprintf(stderr, "\nskipped: %s%s (no data to restore)\n", choice.section.c_str(),
                             choice.name.c_str());
                break;
            case RestoreStatus::CannotCreate:
                std::fprintf(stderr, "\nnot restored: %s%s (%s)\n", choice.section.c_str(), choice.name.c_str(),
                             result.Error.c_str());
                ++failures;
                break;
            case RestoreStatus::WriteFailed:
                progress.ShowLine("");
                std::fprintf(stderr, "Restore ended: writing %s failed: %s\n", result.WrittenPath.c_str(),
                             result.Error.c_str());
                return kExitDoneWithFailures;
        }
    }
    progress.ShowLine("");
    if (Interrupted()) std::fprintf(stderr, "Restore stopped.\n");
    std::printf("%d %s\n", restored, context.texts.LangText("Drive", "Message5", "file(s) restored!").c_str());
    return failures > 0 ? kExitDoneWithFailures : kExitDone;
}

}  // namespace vantrel::cli
