// vantrel-cli: list partitions, find deleted files and restore them from the
// command line, over the same core as the desktop program.
#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/terminal.h"
#include "bitlocker/recovery_password.h"
#include "platform/program_arguments.h"
#include "bitlocker/bitlocker_unlock.h"

// The build gives the project's version; a compile without it (a syntax check) says so.
#ifndef VANTREL_VERSION
#define VANTREL_VERSION "(version not set by the build)"
#endif

using namespace vantrel::cli;

namespace {

// Overwrites, in the program's own arguments, every copy of a secret given on
// the command line ("x" for each character: the arguments keep their count
// and lengths).
void WipeArgumentsHolding(const std::string& secret, int argc, char** argv) {
    // strstr finds an empty text at every position and memset would then change nothing, so the
    // loop below would never end.
    if (secret.empty()) return;
    // Starts at 1 to leave the program's name alone. The search runs inside each argument, so
    // "--recovery-password=123" becomes "--recovery-password=xxx" and keeps its option name.
    for (int i = 1; i < argc; ++i)
        for (char* at = std::strstr(argv[i], secret.c_str()); at; at = std::strstr(at, secret.c_str()))
            std::memset(at, 'x', secret.size());
}

// Declares the options that scan and restore share; the argument types of both derive from
// ScanArguments. The parser keeps references to the fields and fills them while parsing, so args
// must still exist then.
void AddScanOptions(CLI::App* command, ScanArguments& args) {
    command->add_option("partition", args.partition, "Partition number, as 'vantrel-cli drives' lists it")
        ->required();
    command->add_option("--mask", args.mask, "File mask: * any run, ? one character, [a-z] and [!a-z] sets")
        ->capture_default_str();
    // The two callbacks give three states: false, true, or unset when neither flag is given, and
    // then the ShowAllFiles setting decides. A plain bool could not tell "not given" from "false".
    auto* deleted = command->add_flag_callback(
        "--deleted-only", [&args] { args.showAllFiles = false; }, "List only the records of deleted files");
    auto* all = command->add_flag_callback(
        "--all-files", [&args] { args.showAllFiles = true; },
        "List every file record, existing files too (default: the ShowAllFiles setting)");
    deleted->excludes(all);
    command->add_option("--name", args.name,
                        "Only files whose name holds this text (letter case aside), or matches it as a mask when "
                        "it holds * or ?");
    // Sizes and the date are taken as plain text here. FilterOf reads them later and throws
    // UsageError for a malformed one, which main answers with the same exit code as a parse error.
    command->add_option("--min-size", args.minSize, "Only files of at least this size: bytes, or with K, M or G");
    command->add_option("--max-size", args.maxSize, "Only files of at most this size: bytes, or with K, M or G");
    command->add_option("--since", args.since, "Only files last modified on or after this date (YYYY-MM-DD, UTC)");
    command->add_flag("--recoverable-only", args.recoverableOnly,
                      "Only files whose clusters no other file has taken since (recoverable 100 %)");
    command->add_flag("--deep", args.deep,
                      "Deep scan: then read the whole partition for the MFT records of earlier file systems "
                      "(after a quick format or a reformat) and list their files under \"Earlier file system\"; "
                      "takes as long as reading the partition");
    command->add_flag("--carve", args.carve,
                      "Then look for files without a record: read the clusters that the cluster bitmap calls free "
                      "and no listed file claims, and list the files found there by their content (each checked "
                      "whole) under \"Files without a record\", by kind");
    command->add_option("--carve-types", args.carveTypes,
                        "With --carve: only these kinds, by commas (jpg, png, gif, bmp, pdf, zip, docx, xlsx, pptx, "
                        "odt, ods, epub, jar, apk, gz, 7z, rar, sqlite, wav, avi, webp, tif, cr2, nef, arw, dng, ole, doc, "
                        "xls, ppt, msg, mp4, mov, m4a, 3gp, mp3)");
    command->add_flag("--carve-allocated", args.carveAllocated,
                      "With --carve: look also in the clusters the cluster bitmap marks in use but no record in use "
                      "claims (left so by a crash or a quick format); only when every record of the MFT was read");
    command->add_flag("--quiet,-q", args.quiet, "No progress display");
}

}  // namespace

// Works in a fixed order: declare the options, parse, wipe a password given on the command line,
// build the key, make the context, run the one command. The argument structs are locals of main
// because the parser fills them and the commands read them afterwards.
int main(int argc, char** argv) {
    // A program starts in the "C" locale; this takes the user's own from the environment before
    // any text is printed.
    std::setlocale(LC_ALL, "");
    CLI::App app{"vantrel-cli: find and restore deleted files on NTFS partitions, reading the disk sector by sector."};
    // Exactly one command must be given; the dispatch at the end counts on it.
    app.require_subcommand(1);
    // The macro is joined to the text before it at compile time, so it must be a string literal,
    // quotes included.
    app.set_version_flag("--version", "vantrel-cli " VANTREL_VERSION, "Show the version and end");
    // An option that a command does not know is handed up to the app, so "scan 1 --drive
    // 0=disk.img" works as well as giving --drive first. Subcommands inherit this when they are
    // added, so it must stay above the add_subcommand calls.
    app.fallthrough();
    std::vector<std::string> drives;
    // take_all keeps the value of every repeat. The texts are split into number and path only in
    // CliContext::Make, which throws UsageError for a malformed one.
    app.add_option("--drive", drives,
                   "Map drive N (0-63) to an image file or block device, as N=PATH; repeatable. "
                   "When given, only the drives given exist.")
        ->take_all();

    std::vector<std::string> maps;
    app.add_option("--map", maps,
                   "The rescue map of drive N (an image made by GNU ddrescue, or by 'vantrel-cli image'), as "
                   "N=MAPFILE; repeatable. The areas it does not call rescued are read as unreadable: no file lying "
                   "on them is called whole. A map beside an image, as IMAGE.map or IMAGE.mapfile, is read without "
                   "being given.")
        ->take_all();

    bool search = false;
    app.add_flag("--search", search,
                 "Search the whole of each drive for NTFS volumes that no partition table lists (lost "
                 "partitions), and list them after the drive's own; read-only. Drives without a table are "
                 "searched near their start without it.");
    std::string recoveryPassword, startupKey;
    bool passwordPrompt = false, recoveryPrompt = false;
    auto* recovery = app.add_option("--recovery-password", recoveryPassword,
                                    "Unlock the BitLocker partitions with this 48-digit recovery password (8 groups "
                                    "of 6 digits, with or without dashes); their clear volumes are listed as drives. "
                                    "Other users of this computer can see a command line while it runs: prefer "
                                    "--recovery-password-prompt");
    auto* recoveryPromptFlag = app.add_flag("--recovery-password-prompt", recoveryPrompt,
                                            "Unlock the BitLocker partitions with a recovery password read from the "
                                            "terminal without echo (or from standard input when that is no terminal)");
    auto* prompt = app.add_flag("--password-prompt", passwordPrompt,
                                "Unlock the BitLocker partitions with a password, read from the terminal without "
                                "echo (or from standard input when that is no terminal); never on the command line");
    auto* startup = app.add_option("--startup-key", startupKey,
                                   "Unlock the BitLocker partitions with this startup key file (.BEK)");
    // Exclusion works in both directions, so these three statements cover all six pairs of the
    // four options (3 + 2 + 1) and at most one kind of key gets through. A further key option
    // would have to be excluded against each of them.
    recovery->excludes(prompt)->excludes(startup)->excludes(recoveryPromptFlag);
    recoveryPromptFlag->excludes(prompt)->excludes(startup);
    prompt->excludes(startup);
    auto* drivesCommand = app.add_subcommand("drives", "List the NTFS partitions of the drives");

    ScanCommandArguments scanArgs;
    auto* scanCommand = app.add_subcommand("scan", "Find deleted (or all) files on a partition and list them");
    AddScanOptions(scanCommand, scanArgs);
    scanCommand->add_flag("--json", scanArgs.json, "Print the files as a JSON array");

    RestoreArguments restoreArgs;
    auto* restoreCommand = app.add_subcommand(
        "restore", "Find files on a partition and restore them into a folder, keeping their folders");
    AddScanOptions(restoreCommand, restoreArgs);
    restoreCommand->add_option("--to", restoreArgs.to, "Folder to restore into (not on the scanned partition)")
        ->required();
    restoreCommand->add_flag("--trust-restore-folder", restoreArgs.trustFolder,
                             "Restore even where Vantrel cannot tell whether the folder lies on the partition being "
                             "read (a FUSE or overlay file system); never where it knows it does");
    restoreCommand->add_option("--folder", restoreArgs.folders,
                               "Restore the files of this folder, as listed (e.g. 0\\Users\\Docs\\); repeatable");
    restoreCommand->add_flag("--carve-partial", restoreArgs.carvePartial,
                             "With --carve: restore also the files without a record whose check failed (listed as "
                             "partial, with the reason); without it only the complete ones are restored");
    restoreCommand->add_option("--file", restoreArgs.files,
                               "Restore this file: folder and name (e.g. 0\\Users\\Docs\\report.doc); repeatable");

    ImageArguments imageArgs;
    auto* imageCommand = app.add_subcommand(
        "image", "Image a failing drive (or one partition) into a file the way GNU ddrescue does, with its map: the "
                 "boot sectors and tables, the MFT, the cluster bitmap and the deleted files' clusters first, then the "
                 "rest; the drive is only read");
    imageCommand->add_option("drive", imageArgs.drive, "Drive number, as the Drive column of 'vantrel-cli drives' shows it")
        ->required();
    imageCommand->add_option("--to", imageArgs.to, "The image file to write (not on the drive read)")->required();
    // The command's own --map is found before the app's. After the word "image" it names the map
    // of the image being written, while the rescue map of a source drive (N=MAPFILE) has to come
    // before that word.
    imageCommand->add_option("--map", imageArgs.map,
                             "The map file (GNU ddrescue's format; default: the image's name and .map). When it "
                             "exists, the run goes on where the last one stopped");
    imageCommand->add_option("--partition", imageArgs.partition,
                             "Image only this partition, as 'vantrel-cli drives' numbers it; the image then holds the "
                             "volume alone");
    imageCommand->add_option("--retry-passes", imageArgs.retryPasses,
                             "Read the bad sectors again this many times at the end (default 0: each is read at most "
                             "twice, once in a large read and once alone)")
        ->check(CLI::Range(0, 10));
    imageCommand->add_option("--folder", imageArgs.folders,
                             "Save first the deleted files of this folder only, as 'scan' lists it (e.g. "
                             "0\\Users\\Docs\\); repeatable");
    imageCommand->add_option("--file", imageArgs.files,
                             "Save first this deleted file only: folder and name, as 'scan' lists it; repeatable");
    imageCommand->add_flag("--all-in-order", imageArgs.noDeletedFirst,
                           "Save the rest of the drive right after the MFT and the cluster bitmap, without the "
                           "deleted files' clusters first");
    imageCommand->add_flag("--trust-image-folder", imageArgs.trustFolder,
                           "Write the image even where Vantrel cannot tell whether its folder lies on the drive read "
                           "(a FUSE or overlay file system); never where it knows it does");
    imageCommand->add_flag("--quiet,-q", imageArgs.quiet, "No progress display");

    // Paths and names arrive in any script: on Windows from the wide command line.
    std::vector<std::string> arguments = vantrel::platform::ProgramArguments(argc, argv);
    // The parser wants an array of char pointers. These point into the strings of arguments, so
    // that vector must not change until parse returns.
    std::vector<char*> argumentPointers;
    for (const std::string& a : arguments) argumentPointers.push_back(const_cast<char*>(a.c_str()));
    try {
        app.parse(static_cast<int>(argumentPointers.size()), argumentPointers.data());
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error, and answers 0 for the first two. The
        // parser's own error codes are all turned into kExitBadInput: "--retry-passes 11", outside
        // the range of 0 to 10, ends with 2.
        int code = app.exit(e);
        return code == 0 ? kExitDone : kExitBadInput;
    }
    // A recovery password given on the command line leaves no copy behind the
    // parsed one: the argument list, the parser's results and, where the
    // system shows them to other users (/proc/PID/cmdline), the program's own
    // arguments are overwritten.
    if (*recovery && !recoveryPassword.empty()) {
        // Must come after parse, which fills recoveryPassword, the text searched for here. That
        // copy is still needed for the check below and is wiped there.
        WipeArgumentsHolding(recoveryPassword, argc, argv);
        // Here the whole argument is cleared, option name included, as the list is not read again.
        // argumentPointers still points into these strings and is of no use from here on.
        for (std::string& a : arguments)
            if (a.find(recoveryPassword) != std::string::npos) vantrel::platform::WipeBytes(a.data(), a.size());
        // results() answers a reference to the parser's own strings, so this clears them in place;
        // wiping a copy would leave the original behind.
        for (const std::string& r : recovery->results())
            vantrel::platform::WipeBytes(const_cast<char*>(r.data()), r.size());
    }

    InstallInterruptHandler();
    try {
        // Stays empty when no key option was given, and Make then gets a null pointer.
        std::optional<vantrel::bitlocker::BitLockerKey> key;
        if (*recovery || recoveryPrompt) {
            // Both ways of giving the password go through the same check, which puts its reason
            // for a refusal here. What ReadSecret returns is a temporary that lives to the end of
            // the full expression, so its View() holds during the check.
            std::string why;
            std::optional<vantrel::platform::SecretText> checked =
                recoveryPrompt ? vantrel::bitlocker::CheckRecoveryPassword(ReadSecret("BitLocker recovery password: ").View(), &why)
                               : vantrel::bitlocker::CheckRecoveryPassword(recoveryPassword, &why);
            // Wiped before the result is looked at, so that a refused password is cleared too.
            // After the prompt the string is empty and there is nothing to overwrite.
            vantrel::platform::WipeBytes(recoveryPassword.data(), recoveryPassword.size());
            if (!checked) throw UsageError("--recovery-password: " + why);
            key.emplace();
            key->How = vantrel::bitlocker::BitLockerKey::Kind::RecoveryPassword;
            key->Secret = std::move(*checked);
        } else if (passwordPrompt) {
            key.emplace();
            key->How = vantrel::bitlocker::BitLockerKey::Kind::Password;
            key->Secret = ReadSecret("BitLocker password: ");
            if (key->Secret.empty()) throw UsageError("--password-prompt: no password was given");
        } else if (*startup) {
            key.emplace();
            key->How = vantrel::bitlocker::BitLockerKey::Kind::StartupKey;
            // Secret holds the text given with --startup-key, which is the key file's path and not
            // its content.
            key->Secret = vantrel::platform::SecretText(startupKey);
        }
        // The key is lent to Make as a pointer and dropped right after the call, so it does not
        // stay in memory while a long scan or restore runs.
        CliContext context = CliContext::Make(drives, search, key ? &*key : nullptr, maps);
        key.reset();  // the secret is wiped
        // A command object is true when it was given on the command line, so just one of these
        // four tests holds.
        if (*drivesCommand) return RunDrivesCommand(context);
        if (*scanCommand) return RunScanCommand(context, scanArgs);
        if (*restoreCommand) return RunRestoreCommand(context, restoreArgs);
        if (*imageCommand) return RunImageCommand(context, imageArgs);
    } catch (const UsageError& e) {
        Print(stderr, "vantrel-cli: %s\n", e.what());
        return kExitBadInput;
    }
    // require_subcommand(1) keeps control from coming here. Should a new command be left out of
    // the dispatch above, this reports an error, where main would otherwise end with 0, success.
    return kExitBadInput;
}
