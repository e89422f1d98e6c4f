/*
 * Checks for and creates files and folders through the standard filesystem library, with error
 * codes in place of exceptions, so a failed lookup reads as false.
 */
#include <filesystem>

#include "platform/paths.h"

namespace vantrel::platform {

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Looking again decides the result, so a folder that already existed counts as success.
    return FolderExists(path);
}

}  // namespace vantrel::platform
