#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace vantrel::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != kPathSeparator && out.back() != '/') out += kPathSeparator;
    out += name;
    return out;
}

std::string WithTrailingSeparator(std::string_view folder) {
    std::string out(folder);
    if (out.empty() || out.back() != kPathSeparator) out += kPathSeparator;
    return out;
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(path), ec);
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path), ec);
    return FolderExists(path);
}

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    std::random_device rd;
    std::string temp = path + ".tmp" + std::to_string(rd());
    {
        std::ofstream out(std::filesystem::path(temp), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(temp), ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp), std::filesystem::path(path), ec);
    if (ec) {
        std::filesystem::remove(std::filesystem::path(temp), ec);
        return false;
    }
    return true;
}

}  // namespace vantrel::platform
