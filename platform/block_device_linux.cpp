#include "platform/block_device.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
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

    std::optional<uint64_t> ByteSize() const override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        if (S_ISREG(st.st_mode)) return static_cast<uint64_t>(st.st_size);
        uint64_t bytes = 0;
        if (S_ISBLK(st.st_mode) && ::ioctl(fd_, BLKGETSIZE64, &bytes) == 0) return bytes;
        return std::nullopt;
    }

    uint32_t ReportedSectorSize() const override {
        struct stat st {};
        int size = 0;
        if (::fstat(fd_, &st) == 0 && S_ISBLK(st.st_mode) && ::ioctl(fd_, BLKSSZGET, &size) == 0 && size > 0)
            return static_cast<uint32_t>(size);
        return 0;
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

namespace vantrel::platform {

bool DeviceAccessDenied(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

}  // namespace vantrel::platform
