#pragma once
// A folder under the system's temporary folder, removed with everything in it
// when the test ends.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/native_path.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

namespace vantrel::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("vantrel-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A path in the folder, as the program's UTF-8 text.
    std::string File(const std::string& name) const { return platform::Utf8Path(path_ / platform::NativePath(name)); }

private:
    std::filesystem::path path_;
};

inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(platform::NativePath(path), std::ios::binary | std::ios::trunc);
    out << text;
}

// Makes an empty file of the given size that takes no room on the disk.
// On Windows the file is marked sparse and sized with SetEndOfFile: the C
// runtime's truncate refuses any size larger than the free space of the drive,
// and the drive images of the tests are tens of GiB.
inline void MakeSparseFile(const std::string& path, uint64_t size) {
#ifdef _WIN32
    HANDLE file = CreateFileW(platform::NativePath(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);  // best effort
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!sized) throw std::system_error(static_cast<int>(error), std::system_category(), "cannot size " + path);
#else
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.close();
    std::filesystem::resize_file(path, size);
#endif
}

// A sparse file of the given size, with bytes written at chosen offsets.
class SparseImage {
public:
    SparseImage(std::string path, uint64_t size) : path_(std::move(path)) { MakeSparseFile(path_, size); }
    void Write(uint64_t offset, const void* data, size_t count) {
        std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>(offset));
        io.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace vantrel::test
