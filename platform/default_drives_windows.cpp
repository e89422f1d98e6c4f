#include "platform/drive_map.h"

namespace vantrel::platform {

std::vector<std::string> DefaultDrivePaths() {
    std::vector<std::string> paths;
    for (int n = 0; n <= DriveMap::kHighestDrive; ++n)
        paths.push_back("\\\\.\\PHYSICALDRIVE" + std::to_string(n));
    return paths;
}

}  // namespace vantrel::platform
