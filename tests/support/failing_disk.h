#pragma once
// A disk that fails reads: an image served by nbdkit, whose ddrescue filter
// fails the reads of the sectors a map calls bad with EIO (and whose log
// filter, when asked, writes down every read it is given), exposed as a file
// by nbdfuse (FUSE). Unmounted at the end.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vantrel::test {

// A ddrescue map of an image of size bytes with these stretches bad (in order, apart).
inline std::string MapWithBadStretches(uint64_t size, const std::vector<std::pair<uint64_t, uint64_t>>& bad) {
    std::ostringstream map;
    map << std::hex << "# made by the test\n0x0 +\n";
    uint64_t at = 0;
    for (const auto& [offset, length] : bad) {
        if (offset > at) map << "0x" << at << " 0x" << offset - at << " +\n";
        map << "0x" << offset << " 0x" << length << " -\n";
        at = offset + length;
    }
    if (size > at) map << "0x" << at << " 0x" << size - at << " +\n";
    return map.str();
}

inline std::string MapWithBadStretch(uint64_t size, uint64_t bad, uint64_t length) {
    return MapWithBadStretches(size, {{bad, length}});
}

class FailingDisk {
public:
    // readLog: where nbdkit writes down the reads; empty for none.
    FailingDisk(const TempDir& dir, const std::string& image, const std::string& map, const std::string& readLog = "")
        : mount_(dir.File("mnt")) {
        std::filesystem::create_directories(mount_);
        const std::string log = readLog.empty() ? "" : " --filter=log 'logfile=" + readLog + "'";
        const std::string command = "nbdfuse '" + mount_ + "' --command nbdkit -s file '" + image + "'" + log +
                                    " --filter=ddrescue 'ddrescue-mapfile=" + map + "' 2>'" + dir.File("nbdfuse.log") +
                                    "' &";
        started_ = std::system(command.c_str()) == 0;
        for (int i = 0; i < 100 && !std::filesystem::exists(Path()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FailingDisk() { std::system(("fusermount3 -u '" + mount_ + "' 2>/dev/null").c_str()); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
    std::string Path() const { return mount_ + "/nbd"; }
    bool Ready() const { return started_ && std::filesystem::exists(Path()); }

private:
    std::string mount_;
    bool started_ = false;
};

}  // namespace vantrel::test
