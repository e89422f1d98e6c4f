/*
 * Asks Windows for each folder and falls back on environment variables or a path built from the
 * profile where it gives none. Results pass through Utf8, and an empty string stands for a folder
 * not found, which is what the callers here test before falling back.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/system_folders.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

// A folder Windows knows by its identifier (a profile named "Jürgen" or "Юрий"
// is kept whole); "" when Windows does not say.
std::string KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) out = Utf8(path);
    // The buffer is the caller's to free whether or not the call succeeded; freeing null does
    // nothing.
    CoTaskMemFree(path);
    return out;
}

// An unset variable gives null, which Utf8 turns into an empty string.
std::string Environment(const wchar_t* name) { return Utf8(_wgetenv(name)); }

}  // namespace

std::string ExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A path that does not fit is cut and n equals the buffer size, so only a smaller n is a
        // whole path. The buffer then grows from 260 to 520 and so on; a failed call gives 0 and
        // ends with an empty string.
        if (n < buffer.size()) return Utf8(std::wstring_view(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string WindowsFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    // When the buffer is too small, n is the size needed and not a length written.
    return n > MAX_PATH ? std::string() : Utf8(std::wstring_view(buffer, n));
}

std::string UserProfileFolder() {
    std::string folder = KnownFolder(FOLDERID_Profile);
    return folder.empty() ? Environment(L"USERPROFILE") : folder;
}

std::string DesktopFolder() {
    std::string folder = KnownFolder(FOLDERID_Desktop);
    return folder.empty() ? UserProfileFolder() + "\\Desktop" : folder;
}

std::string PerUserDataFolder() {
    std::string folder = KnownFolder(FOLDERID_LocalAppData);
    if (folder.empty()) folder = Environment(L"LOCALAPPDATA");
    // Stays empty when no base is known, as "\Vantrel" alone would name a folder at the root of
    // the current drive.
    return folder.empty() ? std::string() : folder + "\\Vantrel";
}

bool FolderIsWritable(const std::string& folder) {
    const std::string probe = folder + "\\.vantrel-write-test";
    // CREATE_NEW keeps an existing file of this name from being touched, and the probe vanishes
    // when its handle is closed.
    HANDLE h = CreateFileW(LongPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace vantrel::platform
