#include "platform/block_device.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/drive_opener.h"

namespace vantrel::platform {
namespace {

// Large reads (the MFT's, in pieces of megabytes) skip the system's page cache
// for bytes it does not hold already. The scan keeps what it reads in memory
// of its own; a second copy in the cache would take as much memory again, and
// fresh memory is not free (on a virtual machine that hands idle memory back
// to its host, about as slow as the read itself). Bytes the cache holds are
// still taken from it.
constexpr size_t kLeastUncachedRead = size_t{1} << 20;
// What reads around the cache require of the position, the length and the
// memory: the logical block size of every disk in use divides it.
constexpr uint64_t kUncachedAlignment = 4096;
// The smallest read around the cache: one sector of the smallest size.
constexpr uint64_t kLeastDirectRead = 512;

class PosixDevice final : public BlockDevice {
public:
    // readable: the device is open for reading, and may be opened a second
    // time to read around the cache.
    PosixDevice(int fd, bool readable) : fd_(fd), readable_(readable) {}
    ~PosixDevice() override {
        ::close(fd_);
        if (uncachedFd_ >= 0) ::close(uncachedFd_);
    }

    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        auto* out = static_cast<unsigned char*>(buffer);
        size_t& done = *delivered;
        done = ReadAroundCache(offset, out, count);
        // What is left (all of a small or unaligned read; the rest after a
        // failure or the end of the device) through the cache.
        bool failed = false;
        done += ReadUpTo(fd_, offset + done, out + done, count - done, failed);
        return !failed && (done == count || done > 0);  // a read cut short by the end of the device is done
    }

    bool ReadUncached(uint64_t offset, void* buffer, size_t count) override {
        if (!OpenUncached() || (offset | count) % kLeastDirectRead != 0) {
            size_t delivered = 0;
            return ReadAt(offset, buffer, count, &delivered) && delivered == count;
        }
        // The system's direct reads want an aligned buffer.
        void* aligned = nullptr;
        if (::posix_memalign(&aligned, kUncachedAlignment, count) != 0) return false;
        bool failed = false;
        const size_t got = ReadUpTo(uncachedFd_, offset, static_cast<unsigned char*>(aligned), count, failed);
        const bool refused = failed && errno == EINVAL;  // not aligned as this file system wants: no fault of the disk
        if (got > 0) std::memcpy(buffer, aligned, got);
        std::free(aligned);
        if (refused) {
            size_t delivered = 0;
            return ReadAt(offset, buffer, count, &delivered) && delivered == count;
        }
        return !failed && got == count;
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

    DataStretch DataFrom(uint64_t offset) const override {
        const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
        if (data < 0) return errno == ENXIO ? DataStretch{UINT64_MAX, UINT64_MAX} : DataStretch{offset, UINT64_MAX};
        const off_t hole = ::lseek(fd_, data, SEEK_HOLE);
        return DataStretch{static_cast<uint64_t>(data), hole < 0 ? UINT64_MAX : static_cast<uint64_t>(hole)};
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
    // Reads up to count bytes at offset through fd; answers how many it read
    // before the end of the device or a failure, which sets failed.
    static size_t ReadUpTo(int fd, uint64_t offset, unsigned char* out, size_t count, bool& failed) {
        size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            failed = got < 0;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

    // Reads a large aligned read in stretches: the pages the page cache holds
    // from there, the others from the disk directly. Answers how many bytes
    // it read before the first stretch that came short; 0 when the read is
    // small or unaligned, when the file system cannot read around the cache
    // (tmpfs) or when /proc is missing. The caller reads what is left through
    // the cache, which meets a failure again and reports it as before.
    size_t ReadAroundCache(uint64_t offset, unsigned char* out, size_t count) {
        if (!readable_ || count < kLeastUncachedRead ||
            (offset | count | reinterpret_cast<uintptr_t>(out)) % kUncachedAlignment != 0)
            return 0;
        if (!OpenUncached()) return 0;
        const std::vector<bool> cached = CachedPages(offset, count);
        const size_t page = count / cached.size();
        size_t done = 0;
        while (done < count) {
            const bool inCache = cached[done / page];
            size_t end = done + page;
            while (end < count && cached[end / page] == inCache) end += page;
            const size_t want = end - done;
            bool failed = false;
            const size_t got = ReadUpTo(inCache ? fd_ : uncachedFd_, offset + done, out + done, want, failed);
            done += got;
            if (got < want) break;
        }
        return done;
    }

    // Opens the device a second time for reads around the cache, once; false
    // when the file system cannot (tmpfs) or /proc is missing.
    bool OpenUncached() {
        if (!readable_) return false;
        if (uncachedFd_ == kNotOpened) {
            // The same file again through the descriptor, not its path, which
            // may name another file by now.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            uncachedFd_ = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
            if (uncachedFd_ < 0) uncachedFd_ = kCannotOpen;
        }
        return uncachedFd_ >= 0;
    }

    // Which pages of [offset, offset + count) the page cache holds, one entry
    // per page; a single entry "not held" when the system cannot tell.
    std::vector<bool> CachedPages(uint64_t offset, size_t count) const {
        static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        if (offset % page != 0 || count % page != 0) return {false};
        void* map = ::mmap(nullptr, count, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(offset));
        if (map == MAP_FAILED) return {false};
        std::vector<unsigned char> resident(count / page);
        const bool told = ::mincore(map, count, resident.data()) == 0;
        ::munmap(map, count);
        if (!told) return {false};
        std::vector<bool> cached(resident.size());
        for (size_t p = 0; p < resident.size(); ++p) cached[p] = resident[p] & 1;
        return cached;
    }

    static constexpr int kNotOpened = -1, kCannotOpen = -2;
    int fd_;
    bool readable_;
    int uncachedFd_ = kNotOpened;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, DeviceAccess access) {
    // A drive the drive opener opened is read through its descriptor, whatever the rights of this user.
    if (access == DeviceAccess::ReadOnly)
        if (const int handed = DuplicateOpenedDrive(path); handed >= 0) return std::make_unique<PosixDevice>(handed, true);
    int flags = (access == DeviceAccess::ReadOnly ? O_RDONLY : O_WRONLY) | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);  // a folder or a pipe is not a disk
        return nullptr;
    }
    return std::make_unique<PosixDevice>(fd, access == DeviceAccess::ReadOnly);
}

std::unique_ptr<BlockDevice> OpenImageOutput(const std::string& path, std::string* error) {
    // No link followed at the last step: the image goes where it is named.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = "it is no regular file";
        return nullptr;
    }
    return std::make_unique<PosixDevice>(fd, false);
}

}  // namespace vantrel::platform

namespace vantrel::platform {

bool DeviceAccessDenied(const std::string& path) {
    if (const int handed = DuplicateOpenedDrive(path); handed >= 0) {
        ::close(handed);
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

}  // namespace vantrel::platform
