// A folder's file system sits on a block device; /sys/dev/block tells which
// whole disk that device belongs to and where on it the device starts. Device
// mapper and RAID volumes are followed through their "slaves" down to the
// partitions below them, and any overlap there counts as a clash.
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <dirent.h>
#include <vector>

#include "platform/volume_location.h"

namespace vantrel::platform {
namespace {

struct Stretch {
    std::string disk;  // "MAJ:MIN" of the whole disk
    uint64_t start = 0;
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

// The stretches of whole disks that the block device (sysfs folder) occupies.
void CollectStretches(const std::string& sysDir, std::vector<Stretch>& out, int depth) {
    if (depth > 8) return;
    std::vector<std::string> slaves;
    if (DIR* dir = ::opendir((sysDir + "/slaves").c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') slaves.push_back(e->d_name);
        ::closedir(dir);
    }
    if (!slaves.empty()) {
        for (const auto& s : slaves) CollectStretches(sysDir + "/slaves/" + s, out, depth + 1);
        return;
    }
    Stretch stretch;
    stretch.count = ReadNumber(sysDir + "/size");
    if (ReadLine(sysDir + "/partition").empty()) {
        stretch.disk = ReadLine(sysDir + "/dev");
    } else {
        stretch.start = ReadNumber(sysDir + "/start");
        stretch.disk = ReadLine(sysDir + "/../dev");
    }
    if (!stretch.disk.empty()) out.push_back(stretch);
}

std::vector<Stretch> StretchesOfDevice(dev_t device) {
    std::vector<Stretch> out;
    std::string sysDir = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    CollectStretches(sysDir, out, 0);
    return out;
}

}  // namespace

bool FolderLiesOnDriveRange(const std::string& folder, const std::string& drivePath, uint64_t firstSector,
                            uint64_t sectorCount) {
    struct stat drive {};
    if (::stat(drivePath.c_str(), &drive) != 0 || !S_ISBLK(drive.st_mode)) return false;  // an image file
    struct stat target {};
    if (::stat(folder.c_str(), &target) != 0) return false;
    std::vector<Stretch> driveStretches = StretchesOfDevice(drive.st_rdev);
    if (driveStretches.size() != 1) return false;
    const Stretch& d = driveStretches.front();
    uint64_t begin = d.start + firstSector, end = begin + sectorCount;
    for (const Stretch& f : StretchesOfDevice(target.st_dev))
        if (f.disk == d.disk && f.start < end && begin < f.start + f.count) return true;
    return false;
}

}  // namespace vantrel::platform
