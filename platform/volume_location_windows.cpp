#include <windows.h>
#include <winioctl.h>

#include <cstdlib>
#include <string>

#include "platform/drive_map.h"
#include "platform/volume_location.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {

PlaceOfFolder FolderPlaceOnDrive(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                                 uint64_t byteCount) {
    const PlaceOfFolder elsewhere{FolderPlace::Elsewhere, {}}, onIt{FolderPlace::OnStretch, {}};
    const PlaceOfFolder unknown{FolderPlace::Unknown, "Windows does not tell which disk the folder " + folder + " lies on"};
    const std::string prefix = "\\\\.\\PHYSICALDRIVE";
    const char driveLetter = VolumeLetterOf(drivePath);
    // An image file is only read: writing beside it on its own volume changes none of its bytes.
    if (!driveLetter && drivePath.compare(0, prefix.size(), prefix) != 0) return elsewhere;

    wchar_t volumePath[MAX_PATH] = {};
    if (!GetVolumePathNameW(LongPath(folder).c_str(), volumePath, MAX_PATH)) return unknown;
    // "C:\" or, for a long path, "\\?\C:\": the folder's drive letter.
    std::wstring root = volumePath;
    if (root.rfind(L"\\\\?\\UNC\\", 0) == 0 || (root.rfind(L"\\\\", 0) == 0 && root.rfind(L"\\\\?\\", 0) != 0))
        return elsewhere;  // a network share lies on another computer's disks
    if (root.rfind(L"\\\\?\\", 0) == 0) root.erase(0, 4);
    if (root.size() < 2 || root[1] != L':') return unknown;
    const std::string volume = VolumeDrivePath(static_cast<char>(root[0]));  // "\\.\C:"
    // A drive that is itself a lettered volume: everything on that letter lies on it.
    if (driveLetter) return driveLetter == VolumeLetterOf(volume) ? onIt : elsewhere;
    const DWORD diskNumber = static_cast<DWORD>(std::strtoul(drivePath.c_str() + prefix.size(), nullptr, 10));
    HANDLE h = CreateFileW(Wide(volume).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return unknown;
    alignas(VOLUME_DISK_EXTENTS) unsigned char buffer[4096];
    DWORD got = 0;
    bool ok = DeviceIoControl(h, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    if (!ok) return unknown;
    auto* extents = reinterpret_cast<VOLUME_DISK_EXTENTS*>(buffer);
    const uint64_t begin = firstByte, end = byteCount > UINT64_MAX - begin ? UINT64_MAX : begin + byteCount;
    for (DWORD i = 0; i < extents->NumberOfDiskExtents && i < (sizeof buffer - sizeof(DWORD)) / sizeof(DISK_EXTENT); ++i) {
        const DISK_EXTENT& e = extents->Extents[i];
        const uint64_t start = static_cast<uint64_t>(e.StartingOffset.QuadPart);
        const uint64_t length = static_cast<uint64_t>(e.ExtentLength.QuadPart);
        const uint64_t stop = length > UINT64_MAX - start ? UINT64_MAX : start + length;
        if (e.DiskNumber == diskNumber && start < end && begin < stop) return onIt;
    }
    return elsewhere;
}

}  // namespace vantrel::platform
