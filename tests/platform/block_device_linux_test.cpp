// Large reads of an image file on Linux: the bytes not in the page cache are
// read around it, and every read, large or small, aligned or not, cached or
// not, delivers the file's bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/block_device.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

class LargeReads : public ::testing::Test {
protected:
    void SetUp() override {
        // 3 MiB and 100 bytes: the last read ends past the end of the file.
        bytes_.resize(3 * kMiB + 100);
        for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<unsigned char>(i * 7 + i / 4096);
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    }
    // Puts the file's pages out of the page cache (they are clean once synced).
    void DropFromCache() {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    // How many of the file's pages in [offset, offset + count) the cache holds.
    size_t CachedPages(size_t offset, size_t count) {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        void* map = ::mmap(nullptr, bytes_.size(), PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident((bytes_.size() + page - 1) / page);
        ::mincore(map, bytes_.size(), resident.data());
        ::munmap(map, bytes_.size());
        size_t cached = 0;
        for (size_t p = offset / page; p < (offset + count) / page; ++p) cached += resident[p] & 1;
        return cached;
    }
    // A read at offset into page-aligned memory (plus shift bytes), which
    // must deliver the file's bytes and zeros past its end.
    void ExpectReadsTheFile(platform::BlockDevice& device, uint64_t offset, size_t count, size_t shift = 0) {
        void* memory = std::aligned_alloc(4096, count + 4096);
        auto* buffer = static_cast<unsigned char*>(memory) + shift;
        std::fill(buffer, buffer + count, 0);
        size_t delivered = 0;
        ASSERT_TRUE(device.ReadAt(offset, buffer, count, &delivered));
        const size_t inFile = std::min<size_t>(count, bytes_.size() - offset);
        EXPECT_EQ(delivered, inFile);
        EXPECT_TRUE(std::equal(buffer, buffer + inFile, bytes_.begin() + static_cast<std::ptrdiff_t>(offset)));
        EXPECT_TRUE(std::all_of(buffer + inFile, buffer + count, [](unsigned char b) { return b == 0; }));
        std::free(memory);
    }

    test::TempDir dir_;
    std::string path_ = dir_.File("disk.img");
    std::vector<unsigned char> bytes_;
};

TEST_F(LargeReads, BytesNotCachedAreReadAroundTheCache) {
    DropFromCache();
    if (CachedPages(0, 2 * kMiB) != 0) GTEST_SKIP() << "the system keeps this file in its cache";
    auto device = platform::OpenBlockDevice(path_, platform::DeviceAccess::ReadOnly);
    ASSERT_TRUE(device);
    ExpectReadsTheFile(*device, 0, 2 * kMiB);
    // On a file system that cannot read around the cache (tmpfs) the read
    // went through it; on any other the cache still holds none of it.
    const int direct = ::open(path_.c_str(), O_RDONLY | O_DIRECT);
    if (direct >= 0) {
        ::close(direct);
        EXPECT_EQ(CachedPages(0, 2 * kMiB), 0u);
    }
}

// The second descriptor that reads around the cache opens the file the device
// opened, even when its path names another file by then.
TEST_F(LargeReads, ReadsTheFileItOpenedThoughItsPathNowNamesAnother) {
    DropFromCache();
    auto device = platform::OpenBlockDevice(path_, platform::DeviceAccess::ReadOnly);
    ASSERT_TRUE(device);
    const std::string other = dir_.File("other.img");
    std::ofstream(other, std::ios::binary) << std::string(bytes_.size(), 'x');
    ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
    ExpectReadsTheFile(*device, 0, 2 * kMiB);
}

TEST_F(LargeReads, EveryReadDeliversTheFilesBytes) {
    struct Case {
        const char* what;
        bool cached;  // the first MiB in the cache before the read
        uint64_t offset;
        size_t count, shift;
    } cases[] = {
        {"large, nothing cached", false, kMiB, kMiB, 0},
        {"large, its first half cached", true, 512 * 1024, kMiB, 0},
        {"large, past the end of the file", false, 2 * kMiB, 2 * kMiB, 0},
        {"large, memory not aligned", false, 0, 2 * kMiB, 512},
        {"large, position not aligned", false, 512, 2 * kMiB, 0},
        {"small", false, 4096, 8192, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropFromCache();
        if (c.cached) {
            std::vector<char> first(kMiB);
            std::ifstream(path_, std::ios::binary).read(first.data(), static_cast<std::streamsize>(first.size()));
        }
        auto device = platform::OpenBlockDevice(path_, platform::DeviceAccess::ReadOnly);
        ASSERT_TRUE(device);
        ExpectReadsTheFile(*device, c.offset, c.count, c.shift);
    }
}

}  // namespace
}  // namespace vantrel
