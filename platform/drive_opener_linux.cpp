/*
 * Starts a helper program, receives open drive descriptors from it over a local socket, and keeps
 * them in one table keyed by path. OpenDrivesThroughOpener builds the argument list, spawns the
 * command and leaves the answers to ReceiveOpenedDrives, which fills the table.
 * DuplicateOpenedDrive hands out copies from that table, so a path has to be received before it
 * can be duplicated. One mutex guards the table on both sides.
 */
#include "platform/drive_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/drive_handover.h"
#include "platform/system_folders.h"

extern char** environ;

namespace vantrel::platform {
namespace {

struct OpenedDrives {
    std::mutex guard;
    std::map<std::string, int> byPath;
};

OpenedDrives& Opened() {
    static OpenedDrives opened;
    return opened;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// The path as the system resolves it; the path itself when it does not resolve.
std::string Resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string WhyNoAnswer(int status) {
    // Only a normal exit carries these codes; an end by signal, or any other exit code, gets the
    // general sentence below.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) return "the administrator's password was not given";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "pkexec could not start the drive opener";
    return "the drive opener ended before it answered";
}

}  // namespace

std::vector<std::string> DriveOpenerCommand() {
    if (::geteuid() == 0) return {};
    const std::string programFolder = FolderOf(ExecutablePath());
    // The first executable candidate wins: for a program in /opt/v/bin that is
    // /opt/v/libexec/vantrel/vantrel-open-drives, then the one in /opt/v/bin itself.
    for (const std::string& candidate : {programFolder + "/../libexec/vantrel/vantrel-open-drives",
                                         programFolder + "/vantrel-open-drives"})
        if (::access(candidate.c_str(), X_OK) == 0) return {"pkexec", Resolved(candidate)};
    return {};
}

DriveOpenerOutcome ReceiveOpenedDrives(int socket, const std::vector<std::string>& paths) {
    DriveOpenerOutcome outcome;
    for (const std::string& path : paths) {
        std::optional<HandedDrive> answer = ReceiveHandedDrive(socket);
        if (!answer) {
            // Paths after this one land in neither list, while drives already received stay open
            // and listed.
            outcome.Failure = "the drive opener ended before it answered";
            break;
        }
        if (answer->Fd < 0) {
            outcome.Refused.emplace_back(path, answer->Refusal);
            continue;
        }
        OpenedDrives& opened = Opened();
        std::lock_guard<std::mutex> lock(opened.guard);
        // A path received before keeps its entry: the old descriptor is closed and replaced under
        // the lock, so no other thread can duplicate a number that was just closed.
        auto [it, added] = opened.byPath.try_emplace(path, answer->Fd);
        if (!added) {
            ::close(it->second);
            it->second = answer->Fd;
        }
        outcome.Opened.push_back(path);
    }
    return outcome;
}

DriveOpenerOutcome OpenDrivesThroughOpener(const std::vector<std::string>& command, const std::vector<std::string>& paths) {
    if (command.empty()) return DriveOpenerOutcome{{}, {}, "no drive opener is installed"};
    if (paths.empty()) return {};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return DriveOpenerOutcome{{}, {}, "no socket for the drive opener"};
    std::vector<std::string> arguments = command;
    for (const std::string& path : paths) arguments.push_back(Resolved(path));
    std::vector<char*> argv;
    // argv points into the strings of arguments, so that vector must be complete before this loop
    // and unchanged until the spawn.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The opener's standard output is its end of the socket; nothing else of this program reaches it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output does not inherit close-on-exec, so it survives into the
    // child while both original ends close there.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return DriveOpenerOutcome{{}, {}, command[0] + " could not be started"};
    }
    // This program's copy of the child's end is closed by now, so the child's exit ends the wait
    // for answers instead of leaving it blocked.
    DriveOpenerOutcome outcome = ReceiveOpenedDrives(ends[0], paths);
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status explains the failure only when not a single answer came; after a partial
    // answer the message from ReceiveOpenedDrives stays.
    if (!outcome.Failure.empty() && outcome.Opened.empty() && outcome.Refused.empty()) outcome.Failure = WhyNoAnswer(status);
    return outcome;
}

int DuplicateOpenedDrive(const std::string& path) {
    OpenedDrives& opened = Opened();
    std::lock_guard<std::mutex> lock(opened.guard);
    auto it = opened.byPath.find(path);
    // The caller owns the copy and must close it; the table keeps its own. A failed duplication
    // also gives -1.
    return it == opened.byPath.end() ? -1 : ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
}

}  // namespace vantrel::platform
