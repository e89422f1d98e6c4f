// The machine's drives on Windows: the physical drives by their numbers
// ("\\.\PHYSICALDRIVEn" is drive n, up to the highest one present), then the
// NTFS volumes that have a drive letter ("\\.\C:" ...), in letter order. A
// volume read through its letter is what Windows shows of it: a BitLocker
// volume that Windows has unlocked reads in clear there.
#include <windows.h>

#include <cstring>

#include "platform/drive_map.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

std::string PhysicalDrivePath(int n) { return "\\\\.\\PHYSICALDRIVE" + std::to_string(n); }

// Opening with no access asks for no rights: it only tells whether the device exists.
bool DeviceExists(const std::string& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Whether the volume behind a letter is NTFS: Windows must say so, and its
// first sector, read raw, must hold an NTFS boot sector. A volume that only
// an administrator may read raw is listed on Windows' word, so that the
// drive list can say it needs administrator rights.
bool IsNtfsVolume(char letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    const UINT type = GetDriveTypeW(root);
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) return false;
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH + 1)) return false;
    if (std::wcscmp(fileSystem, L"NTFS") != 0) return false;
    const std::string path = VolumeDrivePath(letter);
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
    // Raw reads of a volume go by whole sectors: 4096 bytes suit 512- and 4096-byte sectors.
    unsigned char sector[4096];
    DWORD got = 0;
    const bool read = ReadFile(h, sector, sizeof sector, &got, nullptr) && got >= 512;
    CloseHandle(h);
    return read && std::memcmp(sector + 3, "NTFS    ", 8) == 0;
}

}  // namespace

std::vector<std::string> DefaultDrivePaths() {
    int highest = -1;
    for (int n = 0; n <= DriveMap::kHighestDrive; ++n)
        if (DeviceExists(PhysicalDrivePath(n))) highest = n;
    std::vector<std::string> paths;
    for (int n = 0; n <= highest; ++n) paths.push_back(PhysicalDrivePath(n));
    const DWORD letters = GetLogicalDrives();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (paths.size() > static_cast<size_t>(DriveMap::kHighestDrive)) break;
        if ((letters & (1u << (letter - 'A'))) && IsNtfsVolume(letter)) paths.push_back(VolumeDrivePath(letter));
    }
    return paths;
}

}  // namespace vantrel::platform
