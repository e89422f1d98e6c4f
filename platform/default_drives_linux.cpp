// The machine's whole-disk block devices, from /sys/block, in a fixed order:
// sorted by kernel name, with runs of digits compared as numbers (sda, sdb,
// ..., sdz, sdaa; nvme0n1 before nvme1n1; vda, vdb). Devices of size 0 (an
// empty card reader, a detached loop device) and RAM disks are left out;
// partitions never appear in /sys/block.
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>

#include "platform/drive_map.h"

namespace vantrel::platform {
namespace {

bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            unsigned long long x = std::stoull(a.substr(i, ie - i)), y = std::stoull(b.substr(j, je - j));
            if (x != y) return x < y;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

unsigned long long SectorsOf(const std::string& name) {
    std::ifstream in("/sys/block/" + name + "/size");
    unsigned long long sectors = 0;
    in >> sectors;
    return sectors;
}

}  // namespace

std::vector<std::string> DefaultDrivePaths() {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir("/sys/block")) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') continue;
            if (name.rfind("ram", 0) == 0 || name.rfind("zram", 0) == 0) continue;
            if (SectorsOf(name) == 0) continue;
            names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back("/dev/" + name);
    return paths;
}

}  // namespace vantrel::platform
