/*
 * Reads and writes a disk, a volume or an image file through one Windows handle, at byte offsets
 * given with each call. The open functions check what they opened, then pass the handle to a
 * WindowsDevice, which owns it and closes it when destroyed. Transfers run in pieces, each with
 * its own position, so none depends on where an earlier one stopped. A failed open gives a null
 * pointer; only the image output also says why.
 */
#include "platform/block_device.h"
#include "platform/drive_map.h"
#include "platform/wide_text_windows.h"

#include <string>

#include <windows.h>
#include <winioctl.h>

namespace vantrel::platform {
namespace {

// A multiple of 512 and 4096, so an aligned offset is still aligned after a full piece, as raw
// disk handles require. It also fits a DWORD.
constexpr size_t kLargestPiece = size_t{1} << 26;  // 64 MiB a call

// The handles are opened without FILE_FLAG_OVERLAPPED, so this only carries the position and the
// call still waits. 0x123456789 splits into Offset 0x23456789 and OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

DWORD Piece(size_t left) { return static_cast<DWORD>(left < kLargestPiece ? left : kLargestPiece); }

class WindowsDevice final : public BlockDevice {
public:
    explicit WindowsDevice(HANDLE h) : handle_(h) {}
    ~WindowsDevice() override { CloseHandle(handle_); }

    // ReadFile and WriteFile move at most a DWORD at a time and may deliver
    // less than asked; both are called until the range is done.
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        auto* out = static_cast<unsigned char*>(buffer);
        size_t& done = *delivered;
        done = 0;
        while (done < count) {
            OVERLAPPED at = At(offset + done);
            DWORD got = 0;
            if (!ReadFile(handle_, out + done, Piece(count - done), &got, &at)) {
                // Meeting the end is a success if earlier pieces brought bytes, and delivered
                // tells how many. A read that starts at the end fails with 0 delivered.
                if (GetLastError() == ERROR_HANDLE_EOF) return done > 0;
                return false;
            }
            if (got == 0) return done > 0;  // end of device
            done += got;
        }
        return true;
    }

    bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
        const auto* in = static_cast<const unsigned char*>(buffer);
        size_t done = 0;
        while (done < count) {
            OVERLAPPED at = At(offset + done);
            DWORD put = 0;
            // A write that succeeds but moves nothing counts as a failure, or the loop would never
            // end.
            if (!WriteFile(handle_, in + done, Piece(count - done), &put, &at) || put == 0) return false;
            done += put;
        }
        return true;
    }

    std::optional<uint64_t> ByteSize() const override {
        LARGE_INTEGER size{};
        // Answers for regular files; it fails on a raw disk or volume, whose length is then asked
        // of the driver.
        if (GetFileSizeEx(handle_, &size)) return static_cast<uint64_t>(size.QuadPart);
        GET_LENGTH_INFORMATION length{};
        DWORD got = 0;
        if (DeviceIoControl(handle_, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &length, sizeof length, &got, nullptr))
            return static_cast<uint64_t>(length.Length.QuadPart);
        return std::nullopt;
    }

    uint32_t ReportedSectorSize() const override {
        DISK_GEOMETRY_EX geometry{};
        DWORD got = 0;
        if (DeviceIoControl(handle_, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, &geometry, sizeof geometry, &got,
                            nullptr))
            return geometry.Geometry.BytesPerSector;
        return 0;
    }

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, DeviceAccess access) {
    DWORD desired = access == DeviceAccess::ReadOnly ? GENERIC_READ : GENERIC_WRITE;
    HANDLE h = CreateFileW(LongPath(path).c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    // The folder test counts only when the call succeeds: it can fail on a raw device, which must
    // still be accepted.
    if (GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return nullptr;
    }
    // A mounted volume read through its letter: Windows stops reads at the
    // file system's end unless asked, and the volume's backup boot sector lies
    // just past it.
    if (VolumeLetterOf(path) != 0) {
        DWORD unused = 0;
        // The result is ignored: without this permission the volume still reads up to the file
        // system's end.
        DeviceIoControl(h, FSCTL_ALLOW_EXTENDED_DASD_IO, nullptr, 0, nullptr, 0, &unused, nullptr);
    }
    return std::make_unique<WindowsDevice>(h);
}

std::unique_ptr<BlockDevice> OpenImageOutput(const std::string& path, std::string* error) {
    // OPEN_ALWAYS keeps the content of an existing file. The reparse flag opens a link itself and
    // not its target, so that the check below can refuse it.
    HANDLE h = CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = "Windows error " + std::to_string(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(h);
        *error = "it is no regular file";
        return nullptr;
    }
    return std::make_unique<WindowsDevice>(h);
}

}  // namespace vantrel::platform

namespace vantrel::platform {

bool DeviceAccessDenied(const std::string& path) {
    HANDLE h = CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    // Other failures, such as a path that does not exist, answer false.
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace vantrel::platform
