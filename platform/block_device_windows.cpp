#include "platform/block_device.h"

#include <windows.h>

namespace vantrel::platform {
namespace {

class WindowsDevice final : public BlockDevice {
public:
    explicit WindowsDevice(HANDLE h) : handle_(h) {}
    ~WindowsDevice() override { CloseHandle(handle_); }

    bool ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* delivered) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        *delivered = 0;
        if (!ReadFile(handle_, buffer, count, &got, &at)) return false;
        *delivered = got;
        return got > 0 || count == 0;
    }

    bool WriteAt(uint64_t offset, const void* buffer, uint32_t count) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD put = 0;
        return WriteFile(handle_, buffer, count, &put, &at) && put == count;
    }

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, DeviceAccess access) {
    DWORD desired = access == DeviceAccess::ReadOnly ? GENERIC_READ : GENERIC_WRITE;
    HANDLE h = CreateFileA(path.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<WindowsDevice>(h);
}

}  // namespace vantrel::platform
