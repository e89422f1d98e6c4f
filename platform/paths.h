#pragma once
// Small path helpers shared by both platforms.
#include <string>
#include <string_view>

namespace vantrel::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// folder + separator + name, without doubling a separator already there.
std::string JoinPath(std::string_view folder, std::string_view name);

// Appends a separator unless the text already ends with one; "" becomes the separator alone.
std::string WithTrailingSeparator(std::string_view folder);

bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// Creates a folder with all its missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Writes a temporary file beside the path and renames it over the path.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace vantrel::platform
