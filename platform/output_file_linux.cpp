/*
 * Writes a file through a POSIX descriptor that the object owns from Adopt on. Close gives the
 * descriptor up and reports a failure; the destructor closes one still open but drops any error.
 * SetTimes works on the open descriptor, so it does nothing after Close.
 */
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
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
        // write may take fewer bytes than asked, so pointer and count advance by what went in; a
        // call interrupted by a signal is repeated.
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

    void SetTimes(int64_t, int64_t modified, int64_t accessed) override {
        // Linux keeps no creation time that a program can set.
        constexpr int64_t kUnixEpoch = 116444736000000000;  // 1970 in 100-nanosecond units since 1601
        auto spec = [](int64_t fileTime) {
            timespec t{};
            // Times up to the start of 1970 are omitted, so the division and remainder below see
            // only positive ticks.
            if (fileTime <= kUnixEpoch) {
                t.tv_nsec = UTIME_OMIT;
                return t;
            }
            t.tv_sec = static_cast<time_t>((fileTime - kUnixEpoch) / 10000000);
            // The remainder is in 100-nanosecond ticks: 15000000 ticks past 1970 give 1 s and
            // 500000000 ns.
            t.tv_nsec = static_cast<long>((fileTime - kUnixEpoch) % 10000000 * 100);
            return t;
        };
        // futimens expects the access time first, then the modification time.
        const timespec times[2] = {spec(accessed), spec(modified)};
        if (fd_ >= 0) ::futimens(fd_, times);
    }

    bool Close(std::string* error) override {
        int fd = fd_;
        // Cleared before closing, so the destructor cannot close the same number again, even after
        // a failure.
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

std::unique_ptr<OutputFile> OutputFile::Adopt(intptr_t handle) {
    return std::make_unique<PosixOutputFile>(static_cast<int>(handle));
}

}  // namespace vantrel::platform
