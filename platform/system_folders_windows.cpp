#include <windows.h>

#include <cstdlib>

#include "platform/system_folders.h"

namespace vantrel::platform {

std::string ExecutablePath() {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::string(buffer, n);
}

std::string WindowsFolder() {
    char buffer[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    return std::string(buffer, n > MAX_PATH ? 0 : n);
}

std::string UserProfileFolder() {
    const char* p = std::getenv("USERPROFILE");
    return p ? std::string(p) : std::string();
}

std::string DesktopFolder() { return UserProfileFolder() + "\\Desktop"; }

std::string PerUserDataFolder() {
    const char* p = std::getenv("LOCALAPPDATA");
    return p ? std::string(p) + "\\Vantrel" : std::string();
}

bool FolderIsWritable(const std::string& folder) {
    std::string probe = folder + "\\.vantrel-write-test";
    HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace vantrel::platform
