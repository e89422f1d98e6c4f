#include <windows.h>
#include <winioctl.h>

#include <string>

#include "platform/drive_map.h"
#include "platform/volume_location.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {

bool FolderLiesOnDriveRange(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                            uint64_t byteCount) {
    wchar_t volumePath[MAX_PATH] = {};
    if (!GetVolumePathNameW(LongPath(folder).c_str(), volumePath, MAX_PATH)) return false;
    // "C:\" or, for a long path, "\\?\C:\": the folder's drive letter.
    std::wstring root = volumePath;
    if (root.rfind(L"\\\\?\\", 0) == 0) root.erase(0, 4);
    if (root.size() < 2 || root[1] != L':') return false;
    const std::string volume = VolumeDrivePath(static_cast<char>(root[0]));  // "\\.\C:"
    // A drive that is itself a lettered volume: everything on that letter lies on it.
    if (const char letter = VolumeLetterOf(drivePath)) return letter == VolumeLetterOf(volume);
    const std::string prefix = "\\\\.\\PHYSICALDRIVE";
    if (drivePath.compare(0, prefix.size(), prefix) != 0) return false;  // an image file
    DWORD diskNumber = static_cast<DWORD>(std::stoul(drivePath.substr(prefix.size())));
    HANDLE h = CreateFileW(Wide(volume).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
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
