#include "platform/block_device.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {
namespace {

class PosixDevice final : public BlockDevice {
public:
    explicit PosixDevice(int fd) : fd_(fd) {}
    ~PosixDevice() override { ::close(fd_); }

    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        auto* out = static_cast<unsigned char*>(buffer);
        size_t& done = *delivered;
        done = 0;
        while (done < count) {
            ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) return done > 0 || count == 0;  // end of device
            done += static_cast<size_t>(got);
        }
        return true;
    }

    bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
        const auto* in = static_cast<const unsigned char*>(buffer);
        size_t done = 0;
        while (done < count) {
            ssize_t put = ::pwrite(fd_, in + done, count - done, static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (put == 0) return false;
            done += static_cast<size_t>(put);
        }
        return true;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, DeviceAccess access) {
    int flags = (access == DeviceAccess::ReadOnly ? O_RDONLY : O_WRONLY) | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);  // a folder or a pipe is not a disk
        return nullptr;
    }
    return std::make_unique<PosixDevice>(fd);
}

}  // namespace vantrel::platform
