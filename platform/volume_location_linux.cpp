// A folder's file system sits on a block device; /sys/dev/block tells what
// lies under that device: a partition of a whole disk, a loop device over an
// image file (at an offset), or a device-mapper or RAID volume over other
// devices (followed through its "slaves"). Each is brought down to stretches
// of a disk or of an image file, and a clash is any overlap with the stretch
// of the partition being scanned. Where a volume spreads over other devices
// in a way sysfs does not tell (device-mapper, RAID), the whole of each
// device under it counts. File systems without a device of their own are
// told apart by their kind: memory and network ones lie elsewhere, btrfs
// names its devices in /sys/fs/btrfs, and the rest (FUSE, overlay) cannot be
// told.
#include <dirent.h>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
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
    bool exact = true;  // false: somewhere in it, as a RAID or device-mapper volume lies on its devices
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

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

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
        for (const auto& s : slaves) {
            std::vector<Stretch> under;
            Collect(sysDir + "/slaves/" + s, under, depth + 1);
            for (Stretch u : under) out.push_back(Stretch{u.identity, u.start, u.count, false});
        }
        return;
    }
    const uint64_t size = ReadNumber(sysDir + "/size");
    if (!ReadLine(sysDir + "/partition").empty()) {
        const uint64_t start = ReadNumber(sysDir + "/start");
        std::vector<Stretch> disk;
        Collect(sysDir + "/..", disk, depth + 1);
        for (Stretch s : disk) out.push_back(Stretch{s.identity, SaturatingAdd(s.start, start), size, s.exact});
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

// A btrfs file system's devices, as /sys/fs/btrfs/FSID/devices names them.
std::vector<Stretch> BtrfsStretches(const std::string& folder) {
    std::vector<Stretch> out;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return out;
    btrfs_ioctl_fs_info_args info{};
    const bool ok = ::ioctl(fd, BTRFS_IOC_FS_INFO, &info) == 0;
    ::close(fd);
    if (!ok) return out;
    char id[40];
    const unsigned char* u = info.fsid;
    std::snprintf(id, sizeof id, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                  u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
    const std::string devices = std::string("/sys/fs/btrfs/") + id + "/devices";
    if (DIR* dir = ::opendir(devices.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            char* real = ::realpath((devices + "/" + e->d_name).c_str(), nullptr);
            if (!real) continue;
            std::vector<Stretch> under;
            Collect(real, under, 0);
            std::free(real);
            for (Stretch s : under) out.push_back(Stretch{s.identity, s.start, s.count, false});
        }
        ::closedir(dir);
    }
    return out;
}

enum class FileSystemKind { OnDevice, Elsewhere, Btrfs, Unknown };

// A file system whose st_dev names no block device (major 0).
FileSystemKind KindOfDeviceless(const std::string& folder, std::string* name) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return FileSystemKind::Unknown;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
            return FileSystemKind::Elsewhere;
        case BTRFS_SUPER_MAGIC: return FileSystemKind::Btrfs;
        case 0x65735546: *name = "FUSE"; return FileSystemKind::Unknown;
        case OVERLAYFS_SUPER_MAGIC: *name = "overlay"; return FileSystemKind::Unknown;
        default: {
            char hex[24];
            std::snprintf(hex, sizeof hex, "0x%lX", static_cast<unsigned long>(fs.f_type));
            *name = hex;
            return FileSystemKind::Unknown;
        }
    }
}

}  // namespace

PlaceOfFolder FolderPlaceOnDrive(const std::string& folder, const std::string& drivePath, uint64_t firstByte,
                                 uint64_t byteCount) {
    struct stat drive {};
    if (::stat(drivePath.c_str(), &drive) != 0) return {FolderPlace::Unknown, "the drive " + drivePath + " cannot be found"};
    std::vector<Stretch> driveStretches;
    if (S_ISBLK(drive.st_mode)) driveStretches = StretchesOfDevice(drive.st_rdev);
    else if (S_ISREG(drive.st_mode)) driveStretches.push_back(Stretch{FileIdentity(drive), 0, UINT64_MAX});
    if (driveStretches.empty())
        return {FolderPlace::Unknown, "the system does not tell which disk " + drivePath + " lies on"};

    struct stat target {};
    if (::stat(folder.c_str(), &target) != 0) return {FolderPlace::Unknown, "the folder " + folder + " cannot be found"};
    std::vector<Stretch> folderStretches;
    if (major(target.st_dev) != 0) {
        folderStretches = StretchesOfDevice(target.st_dev);
    } else {
        std::string kind;
        switch (KindOfDeviceless(folder, &kind)) {
            case FileSystemKind::Elsewhere: return {FolderPlace::Elsewhere, {}};
            case FileSystemKind::Btrfs: folderStretches = BtrfsStretches(folder); break;
            case FileSystemKind::OnDevice: break;
            case FileSystemKind::Unknown:
                return {FolderPlace::Unknown, "the folder's file system (" + kind + ") does not tell which disk it lies on"};
        }
    }
    if (folderStretches.empty())
        return {FolderPlace::Unknown, "the system does not tell which disk the folder " + folder + " lies on"};

    for (const Stretch& d : driveStretches) {
        // The partition's sectors on the drive's own stretch; the whole stretch
        // when the drive spreads over it in a way not known.
        uint64_t begin = d.start, end = SaturatingAdd(d.start, d.count);
        if (d.exact) {
            begin = SaturatingAdd(d.start, firstByte / kSysfsUnit);
            const uint64_t last = SaturatingAdd(firstByte, byteCount);
            end = std::min(end, SaturatingAdd(d.start, last / kSysfsUnit + (last % kSysfsUnit != 0)));
        }
        for (const Stretch& f : folderStretches)
            if (f.identity == d.identity && f.start < end && begin < SaturatingAdd(f.start, f.count))
                return {FolderPlace::OnStretch, {}};
    }
    return {FolderPlace::Elsewhere, {}};
}

}  // namespace vantrel::platform
