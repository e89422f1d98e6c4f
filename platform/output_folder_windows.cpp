// Windows makes files by path, not relative to a handle: each folder below
// the chosen one is made with CreateDirectoryW, then held open (without
// FILE_SHARE_DELETE, so it cannot be renamed or swapped while the restore
// writes in it) through FILE_FLAG_OPEN_REPARSE_POINT and checked to be no
// reparse point (junction, symbolic link, mount point). Files are made with
// CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT, so nothing existing is opened.
#include <windows.h>

#include "platform/output_folder.h"
#include "platform/paths.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

constexpr DWORD kShareKeepingTheName = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The path as people read it: without the "\\?\" a handle's final path has.
std::string Readable(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
    return Utf8(path);
}

size_t NameLimitOf(HANDLE folder) {
    DWORD longest = 0;
    if (GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) && longest > 0)
        return longest;
    return 255;
}

class WindowsOutputFolder final : public OutputFolder {
public:
    WindowsOutputFolder(HANDLE handle, std::string path)
        : OutputFolder(std::move(path)), handle_(handle), nameLimit_(NameLimitOf(handle)) {}
    ~WindowsOutputFolder() override { CloseHandle(handle_); }

    EntryOutcome OpenFolder(const std::string& name, std::unique_ptr<OutputFolder>* folder,
                            std::string* error) override {
        const std::string path = JoinPath(Path(), name);
        const std::wstring wide = LongPath(path);
        bool made = CreateDirectoryW(wide.c_str(), nullptr) != 0;
        if (!made && GetLastError() != ERROR_ALREADY_EXISTS) return Outcome(name, GetLastError(), error);
        HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, kShareKeepingTheName, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // Held open by someone else without sharing, or gone: never entered.
            const DWORD code = GetLastError();
            return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED ? EntryOutcome::Taken
                                                                                   : Outcome(name, code, error);
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            CloseHandle(h);
            return EntryOutcome::Taken;
        }
        *folder = std::make_unique<WindowsOutputFolder>(h, path);
        return made ? EntryOutcome::Made : EntryOutcome::Entered;
    }

    EntryOutcome CreateFile(const std::string& name, std::unique_ptr<OutputFile>* file, std::string* error) override {
        const std::wstring wide = LongPath(JoinPath(Path(), name));
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            // A folder (or a file held without sharing) standing there answers "access denied".
            if (code == ERROR_ACCESS_DENIED && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
                return EntryOutcome::Taken;
            return Outcome(name, code, error);
        }
        *file = OutputFile::Adopt(reinterpret_cast<intptr_t>(h));
        return EntryOutcome::Made;
    }

    size_t NameLimit() const override { return nameLimit_; }

private:
    EntryOutcome Outcome(const std::string& name, DWORD code, std::string* error) const {
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return EntryOutcome::Taken;
        if (code == ERROR_FILENAME_EXCED_RANGE ||
            ((code == ERROR_INVALID_NAME || code == ERROR_PATH_NOT_FOUND) && NameLength(name) > nameLimit_))
            return EntryOutcome::TooLong;
        if (error) *error = SystemErrorText(code);
        return EntryOutcome::Failed;
    }

    HANDLE handle_;
    size_t nameLimit_;
};

}  // namespace

size_t OutputFolder::NameLength(const std::string& name) { return Wide(name).size(); }

std::unique_ptr<OutputFolder> OutputFolder::OpenChosen(const std::string& path, std::string* error) {
    CreateFolders(path);
    // The user's choice is followed once, links and all; below it nothing is.
    HANDLE h = CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, kShareKeepingTheName,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = SystemErrorText(GetLastError());
        return nullptr;
    }
    std::wstring final(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
    std::string resolved = path;
    if (length > 0 && length < final.size()) resolved = Readable(final.substr(0, length));
    return std::make_unique<WindowsOutputFolder>(h, resolved);
}

}  // namespace vantrel::platform
