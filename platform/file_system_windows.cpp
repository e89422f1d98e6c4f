// Folders and files by the wide calls on long paths, so that names in any
// script and restored trees deeper than 260 characters work.
#include <windows.h>

#include "platform/paths.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

DWORD AttributesOf(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(LongPath(path).c_str());
}

// The folder above a "\\?\" path, or "" at a drive's or share's root.
std::wstring ParentOf(const std::wstring& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == L'\\') --end;
    const size_t cut = path.find_last_of(L'\\', end == 0 ? 0 : end - 1);
    if (cut == std::wstring::npos || cut < 6) return {};  // "\\?\C:" has nothing above it
    return path.substr(0, cut);
}

bool CreateFolderChain(const std::wstring& path, int depthLeft) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (error != ERROR_PATH_NOT_FOUND || depthLeft == 0) return false;
    const std::wstring parent = ParentOf(path);
    return !parent.empty() && CreateFolderChain(parent, depthLeft - 1) && CreateDirectoryW(path.c_str(), nullptr);
}

}  // namespace

bool FolderExists(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    std::wstring whole = LongPath(path);
    while (whole.size() > 7 && whole.back() == L'\\') whole.pop_back();
    CreateFolderChain(whole, 4096);
    return FolderExists(path);
}

}  // namespace vantrel::platform
