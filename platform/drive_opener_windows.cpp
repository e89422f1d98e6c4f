/*
 * Stands in for the drive opener where there is none: the command is empty, an attempt to open
 * reports a failure, and duplicating gives -1 for every path.
 */
#include "platform/drive_opener.h"

namespace vantrel::platform {

std::vector<std::string> DriveOpenerCommand() { return {}; }

DriveOpenerOutcome OpenDrivesThroughOpener(const std::vector<std::string>&, const std::vector<std::string>&) {
    return DriveOpenerOutcome{{}, {}, "there is no drive opener on Windows: start Vantrel as administrator"};
}

DriveOpenerOutcome ReceiveOpenedDrives(int, const std::vector<std::string>&) { return {}; }

int DuplicateOpenedDrive(const std::string&) { return -1; }

}  // namespace vantrel::platform
