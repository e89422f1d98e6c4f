/*
 * Joins path text and replaces whole files. Contents go to a temporary file first and reach the
 * real path only by a rename, so a failed write leaves the old file as it was.
 */
#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/native_path.h"

namespace vantrel::platform {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // An empty folder gives the bare name, so a relative name does not become a rooted one; '/'
    // also counts as a separator on Windows.
    if (!out.empty() && out.back() != kPathSeparator && out.back() != '/') out += kPathSeparator;
    out += name;
    return out;
}

std::string WithTrailingSeparator(std::string_view folder) {
    std::string out(folder);
    if (out.empty() || out.back() != kPathSeparator) out += kPathSeparator;
    return out;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
    std::random_device rd;
    // The random suffix keeps two writers of the same path from sharing a temporary file.
    std::string temp = path + ".tmp" + std::to_string(rd());
    {
        std::ofstream out(NativePath(temp), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(NativePath(temp), ec);
            return false;
        }
    }
    // The stream's scope has ended, closing the file; Windows may refuse to rename an open one.
    std::error_code ec;
    std::filesystem::rename(NativePath(temp), NativePath(path), ec);
    if (ec) {
        std::filesystem::remove(NativePath(temp), ec);
        return false;
    }
    return true;
}

}  // namespace vantrel::platform
