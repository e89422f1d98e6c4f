#pragma once
// Folders the program asks of its system.
#include <string>

namespace vantrel::platform {

// Full path of the running program.
std::string ExecutablePath();
// The Windows folder (Linux: "/"), without trailing separator.
std::string WindowsFolder();
// The user's profile (home) folder, without trailing separator.
std::string UserProfileFolder();
// The user's desktop folder (Linux: XDG_DESKTOP_DIR of the XDG user dirs,
// else ~/Desktop), without trailing separator.
std::string DesktopFolder();
// A per-user folder for files the program writes when its own folder is not
// writable (Linux: $XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel).
std::string PerUserDataFolder();
// True when a new file can be created in the folder.
bool FolderIsWritable(const std::string& folder);

}  // namespace vantrel::platform
