#pragma once
// The working folders, fixed once at start, and the user's settings kept in
// the settings store under HKEY_CURRENT_USER "SOFTWARE\Oskerby\Vantrel".
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings_store.h"

namespace vantrel {

inline constexpr const char* kSettingsKey = "SOFTWARE\\Oskerby\\Vantrel";

struct Folders {
    std::string ProgramFolder;         // no trailing separator
    // Where the language files and the help lie: the program folder, or, for
    // a program installed on Linux (in .../bin), .../share/vantrel.
    std::string ResourceFolder;
    std::string WindowsFolder;         // trailing separator
    std::string ProgramFilesFolder;    // trailing separator
    std::string UserProfileFolder;     // trailing separator
    std::string DefaultRestoreFolder;  // desktop + "Restored Files"
    std::string RestoreFolder;         // the one chosen in the options ("SaveDir"), else DefaultRestoreFolder
    // Where the program writes "Drives.txt": the program folder, or a
    // per-user folder when the program folder cannot be written (an
    // installed program on Linux).
    std::string WritableFolder;
};

struct Settings {
    int32_t Language = 1;
    bool ShowNote = true;
    bool ShowAllFiles = true;
    bool ShowLastWindow1 = true;
};

Folders InitFolders();

// Upper-cases the ASCII letters of the path, then replaces "%WINDIR%\",
// "%SYSTEMROOT%\", "%PROGRAMFILES%\" and "%USERPROFILE%\" (in that order,
// ignoring case, left to right, without searching inserted text again).
std::string ExpandPathMacros(std::string_view path, const Folders& folders);

// The string value, or "" when the key or value is missing or not a string.
// On Windows the text comes back upper-cased; on Linux, where file names are
// case-sensitive, it keeps its case.
std::string ReadRegString(platform::RegistryRoot root, std::string_view keyPath, std::string_view valueName);
void WriteRegString(platform::RegistryRoot root, std::string_view keyPath, std::string_view valueName,
                    std::string_view value);
void WriteRegBool(platform::RegistryRoot root, std::string_view keyPath, std::string_view valueName, bool flag);
void WriteRegInt(platform::RegistryRoot root, std::string_view keyPath, std::string_view valueName, int32_t value);

// Reads the settings, writing each missing value with its default. Never fails:
// a store that cannot be opened leaves the defaults.
Settings LoadSettings();

}  // namespace vantrel
