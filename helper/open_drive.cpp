/*
 * Turns a path into a read-only descriptor in two stages: rules on the text alone, then checks of
 * the node before and after it is opened. The first check that fails ends the work, with its
 * reason in *why and -1 returned. A descriptor that is returned is the caller's to close.
 */
#include "helper/open_drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantrel::helper {

std::string DrivePathRefusal(const std::string& path) {
    constexpr size_t kLongestPath = 255;
    if (path.rfind("/dev/", 0) != 0) return "not a path under /dev";
    if (path.size() > kLongestPath) return "too long for a device path";
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "control characters in the path";
    // Each part after "/dev": not empty, not "." or "..".
    size_t begin = 5;
    // "<=" lets the empty part after a trailing slash be seen: "/dev/sda/" has 9 characters, so
    // begin goes from 5 to 9 and the part there is empty. For "/dev/sda", 8 long, 9 ends the loop.
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..") return "the path has an empty, \".\" or \"..\" part";
        begin = end + 1;
    }
    return {};
}

int OpenDriveReadOnly(const std::string& path, std::string* why) {
    auto refuse = [why](std::string reason) {
        *why = std::move(reason);
        return -1;
    };
    if (std::string rule = DrivePathRefusal(path); !rule.empty()) return refuse(rule);
    struct stat node {};
    if (::lstat(path.c_str(), &node) != 0)
        return refuse(errno == ENOENT ? "no such device" : std::string("cannot be examined: ") + std::strerror(errno));
    if (S_ISLNK(node.st_mode)) return refuse("a symbolic link, not the device itself");
    if (!S_ISBLK(node.st_mode)) return refuse("not a block device");
    // O_NONBLOCK: a node swapped for a FIFO in between does not hold the opener up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return refuse(std::string("cannot be opened: ") + std::strerror(errno));
    struct stat opened {};
    // The path is looked up twice, by lstat and by open; equal device numbers show that both
    // reached one device.
    if (::fstat(fd, &opened) != 0 || !S_ISBLK(opened.st_mode) || opened.st_rdev != node.st_rdev) {
        ::close(fd);
        return refuse("the device changed while it was opened");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace vantrel::helper
