#pragma once
// Drives the system refuses to this user, opened by the drive opener: on
// Linux the desktop program runs as the user who started it, and only the
// small program vantrel-open-drives, started through pkexec (which asks for
// an administrator's password once), opens block devices for reading and
// hands the open descriptors back. A drive opened so is then read through its
// descriptor wherever its path is opened for reading. On Windows the manifest
// asks for administrator rights and there is no opener.
#include <string>
#include <utility>
#include <vector>

namespace vantrel::platform {

struct DriveOpenerOutcome {
    std::vector<std::string> Opened;                           // paths readable now
    std::vector<std::pair<std::string, std::string>> Refused;  // path, and why the opener refused it
    std::string Failure;  // why the opener gave no answer (not allowed, not found); empty when it answered
};

// How to start the opener: pkexec and the opener installed beside this
// program (in ../libexec/vantrel/, or in its own folder in a build); empty
// when there is none, when this program runs as root already, or on Windows.
std::vector<std::string> DriveOpenerCommand();

// Starts command with the paths after it and takes its answers; the paths
// are asked for as the system resolves them (a link to a device as the
// device), and remembered as given.
DriveOpenerOutcome OpenDrivesThroughOpener(const std::vector<std::string>& command, const std::vector<std::string>& paths);

// Takes the opener's answers for paths from socket (one for each, in order)
// and remembers each descriptor for its path.
DriveOpenerOutcome ReceiveOpenedDrives(int socket, const std::vector<std::string>& paths);

// A new descriptor of the drive the opener opened for path; -1 when it
// opened none.
int DuplicateOpenedDrive(const std::string& path);

}  // namespace vantrel::platform
