/*
 * Finds the folders from environment variables first, then from the user database or fixed
 * defaults. The home folder is the base for the others, so a changed HOME moves the desktop and
 * data defaults with it. Nothing is cached: each call looks again.
 */
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

#include "platform/system_folders.h"

namespace vantrel::platform {
namespace {

// A variable set to an empty text counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string Home() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
    return "/";
}

}  // namespace

std::string ExecutablePath() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string WindowsFolder() { return "/"; }

std::string UserProfileFolder() { return Home(); }

std::string DesktopFolder() {
    // user-dirs.dirs holds lines such as XDG_DESKTOP_DIR="$HOME/Desktop".
    std::string config = EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Desktop" loses its first five characters and becomes
        // /home/u/Desktop.
        if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
        // A value that is not an absolute path is passed over, and the search goes on to the next
        // line.
        if (!value.empty() && value[0] == '/') return value;
    }
    return Home() + "/Desktop";
}

std::string PerUserDataFolder() { return EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/vantrel"; }

// Making a file in a folder needs both the right to write and the right to search it.
bool FolderIsWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace vantrel::platform
