#pragma once
// A folder under the system's temporary folder, removed with everything in it
// when the test ends.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A sparse file of the given size, with bytes written at chosen offsets.
class SparseImage {
public:
    SparseImage(std::string path, uint64_t size) : path_(std::move(path)) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.close();
        std::filesystem::resize_file(path_, size);
    }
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
