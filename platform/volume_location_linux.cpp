// A folder's file system sits on a block device; /sys/dev/block tells what
// lies under that device: a partition of a whole disk, a loop device over an
// image file (at an offset), or a device-mapper or RAID volume over other
// devices (followed through its "slaves"). Each is brought down to stretches
// of a disk or of an image file, and a clash is any overlap with the stretch
// of the partition being scanned.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <vector>

#include "platform/volume_location.h"

namespace vantrel::platform {
namespace {

// sysfs gives the start and size of block devices, and loop offsets are
// divided into, units of 512 bytes whatever the device's sector size.
constexpr uint64_t kSysfsUnit = 512;

struct Stretch {
    std::string identity;  // "disk MAJ:MIN" or "file DEV:INO"
    uint64_t start = 0;    // sectors
    uint64_t count = 0;
};

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

uint64_t ReadNumber(const std::string& path) {
    try {
        return std::stoull(ReadLine(path));
    } catch (...) {
        return 0;
    }
}

std::string FileIdentity(const struct stat& st) {
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The stretches under the block device whose sysfs folder is sysDir.
void Collect(const std::string& sysDir, std::vector<Stretch>& out, int depth) {
    if (depth > 8) return;
    std::vector<std::string> slaves;
    if (DIR* dir = ::opendir((sysDir + "/slaves").c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') slaves.push_back(e->d_name);
        ::closedir(dir);
    }
    if (!slaves.empty()) {
        for (const auto& s : slaves) Collect(sysDir + "/slaves/" + s, out, depth + 1);
        return;
    }
    const uint64_t size = ReadNumber(sysDir + "/size");
    if (!ReadLine(sysDir + "/partition").empty()) {
        const uint64_t start = ReadNumber(sysDir + "/start");
        std::vector<Stretch> disk;
        Collect(sysDir + "/..", disk, depth + 1);
        for (Stretch s : disk) out.push_back(Stretch{s.identity, s.start + start, size});
        return;
    }
    std::string backing = ReadLine(sysDir + "/loop/backing_file");
    struct stat st {};
    if (!backing.empty() && ::stat(backing.c_str(), &st) == 0) {
        out.push_back(Stretch{FileIdentity(st), ReadNumber(sysDir + "/loop/offset") / kSysfsUnit, size});
        return;
    }
    std::string dev = ReadLine(sysDir + "/dev");
    if (!dev.empty()) out.push_back(Stretch{"disk " + dev, 0, size});
}

std::vector<Stretch> StretchesOfDevice(dev_t device) {
    std::vector<Stretch> out;
    Collect("/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)), out, 0);
    return out;
}

}  // namespace

bool FolderLiesOnDriveRange(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                            uint64_t byteCount) {
    struct stat drive {};
    if (::stat(drivePath.c_str(), &drive) != 0) return false;
    std::vector<Stretch> driveStretches;
    if (S_ISBLK(drive.st_mode)) driveStretches = StretchesOfDevice(drive.st_rdev);
    else if (S_ISREG(drive.st_mode)) driveStretches.push_back(Stretch{FileIdentity(drive), 0, UINT64_MAX / 2});
    if (driveStretches.size() != 1) return false;
    struct stat target {};
    if (::stat(folder.c_str(), &target) != 0) return false;
    const Stretch& d = driveStretches.front();
    const uint64_t begin = d.start + firstByte / kSysfsUnit;
    const uint64_t end = d.start + (firstByte + byteCount + kSysfsUnit - 1) / kSysfsUnit;
    for (const Stretch& f : StretchesOfDevice(target.st_dev))
        if (f.identity == d.identity && f.start < end && begin < f.start + f.count) return true;
    return false;
}

}  // namespace vantrel::platform
