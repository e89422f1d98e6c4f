/*
 * Finds a block device's sysfs folder by its device number and makes one line from the small text
 * files there; for anything but a block device, or where those files are absent, the result is
 * empty.
 */
#include "platform/device_model.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <string>

namespace vantrel::platform {
namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // A file that did not open leaves the line empty, so callers treat missing and blank alike.
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\t')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    return line;
}

}  // namespace

std::string DeviceModel(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
    // stat follows links, so a link to device 8:0 also leads to /sys/dev/block/8:0.
    const std::string sys = "/sys/dev/block/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    // A loop device: the file it reads.
    if (std::string backing = FirstLine(sys + "/loop/backing_file"); !backing.empty()) return backing;
    const std::string vendor = FirstLine(sys + "/device/vendor"), model = FirstLine(sys + "/device/model");
    // ATA disks name their maker in the model, and "ATA" as the vendor.
    if (vendor.empty() || vendor == "ATA" || model.rfind(vendor, 0) == 0) return model;
    // Vendor "Acme" with model "X1" gives "Acme X1".
    return model.empty() ? vendor : vendor + " " + model;
}

bool IsImageFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace vantrel::platform
