/*
 * Writes a file through a Win32 handle that the object owns from Adopt on, with
 * INVALID_HANDLE_VALUE marking one already given up. Close reports a failure in the system's
 * words, while the destructor closes a handle still open and drops any error. SetTimes needs the
 * handle, so it has no effect after Close.
 */
#include <windows.h>

#include "platform/output_file.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

// Must run right after the failed call, before another API call replaces the thread's last error.
std::string LastErrorText() { return SystemErrorText(GetLastError()); }

class WindowsOutputFile final : public OutputFile {
public:
    explicit WindowsOutputFile(HANDLE h) : handle_(h) {}
    ~WindowsOutputFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    bool Write(const void* data, size_t count, std::string* error) override {
        const auto* p = static_cast<const unsigned char*>(data);
        while (count > 0) {
            // WriteFile counts in a 32-bit DWORD, so a large buffer goes in pieces of at most 1
            // GiB: 2.5 GiB takes three full writes.
            DWORD chunk = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count), put = 0;
            if (!WriteFile(handle_, p, chunk, &put, nullptr)) {
                if (error) *error = LastErrorText();
                return false;
            }
            p += put;
            count -= put;
        }
        return true;
    }

    void SetTimes(int64_t created, int64_t modified, int64_t accessed) override {
        auto filetime = [](int64_t t) {
            // FILETIME splits the 64-bit count into a low and a high half: 0x100000002 becomes 2
            // and 1.
            return FILETIME{static_cast<DWORD>(static_cast<uint64_t>(t) & 0xFFFFFFFFu), static_cast<DWORD>(static_cast<uint64_t>(t) >> 32)};
        };
        const FILETIME c = filetime(created), a = filetime(accessed), m = filetime(modified);
        // A null pointer tells SetFileTime to leave that time unchanged.
        if (handle_ != INVALID_HANDLE_VALUE)
            SetFileTime(handle_, created > 0 ? &c : nullptr, accessed > 0 ? &a : nullptr, modified > 0 ? &m : nullptr);
    }

    bool Close(std::string* error) override {
        HANDLE h = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (h != INVALID_HANDLE_VALUE && !CloseHandle(h)) {
            if (error) *error = LastErrorText();
            return false;
        }
        return true;
    }

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Adopt(intptr_t handle) {
    return std::make_unique<WindowsOutputFile>(reinterpret_cast<HANDLE>(handle));
}

}  // namespace vantrel::platform
