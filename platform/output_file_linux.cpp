#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/output_file.h"

namespace vantrel::platform {
namespace {

class PosixOutputFile final : public OutputFile {
public:
    explicit PosixOutputFile(int fd) : fd_(fd) {}
    ~PosixOutputFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool Write(const void* data, size_t count, std::string* error) override {
        const auto* p = static_cast<const unsigned char*>(data);
        while (count > 0) {
            ssize_t put = ::write(fd_, p, count);
            if (put < 0) {
                if (errno == EINTR) continue;
                if (error) *error = std::strerror(errno);
                return false;
            }
            p += put;
            count -= static_cast<size_t>(put);
        }
        return true;
    }

    bool Close(std::string* error) override {
        int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0) {
            if (error) *error = std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixOutputFile>(fd);
}

}  // namespace vantrel::platform
