#include <windows.h>
#include <winioctl.h>

#include <string>

#include "platform/volume_location.h"

namespace vantrel::platform {

bool FolderLiesOnDriveRange(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                            uint64_t byteCount) {
    const std::string prefix = "\\\\.\\PHYSICALDRIVE";
    if (drivePath.compare(0, prefix.size(), prefix) != 0) return false;  // an image file
    DWORD diskNumber = static_cast<DWORD>(std::stoul(drivePath.substr(prefix.size())));
    char volumePath[MAX_PATH] = {};
    if (!GetVolumePathNameA(folder.c_str(), volumePath, MAX_PATH)) return false;
    std::string volume = std::string("\\\\.\\") + std::string(volumePath).substr(0, 2);  // "\\.\C:"
    HANDLE h = CreateFileA(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    alignas(VOLUME_DISK_EXTENTS) unsigned char buffer[4096];
    DWORD got = 0;
    bool ok = DeviceIoControl(h, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    if (!ok) return false;
    auto* extents = reinterpret_cast<VOLUME_DISK_EXTENTS*>(buffer);
    const uint64_t begin = firstByte, end = begin + byteCount;
    for (DWORD i = 0; i < extents->NumberOfDiskExtents; ++i) {
        const DISK_EXTENT& e = extents->Extents[i];
        uint64_t start = static_cast<uint64_t>(e.StartingOffset.QuadPart);
        uint64_t stop = start + static_cast<uint64_t>(e.ExtentLength.QuadPart);
        if (e.DiskNumber == diskNumber && start < end && begin < stop) return true;
    }
    return false;
}

}  // namespace vantrel::platform
