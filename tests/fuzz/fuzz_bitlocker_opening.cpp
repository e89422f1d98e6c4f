// Opening a BitLocker volume whose metadata is the fuzzer's bytes: a volume
// file is made whose first sector names three metadata copies, each of them
// these bytes, and its clear key is tried (the way a volume whose protection
// is suspended opens). Damaged metadata gives a reason, never a read outside
// its buffers; a volume that opens reads in clear, and is never written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitlocker_seal.h"
#include "bitlocker/bitlocker_own_unlock.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small copies in one volume file made once, in memory where the system
    // has a memory file system: each input writes only its three copies.
    constexpr size_t kRegion = 0x4000;
    constexpr size_t kVolumeBytes = 4 * kRegion;
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/fuzz-bitlocker-" + std::to_string(getpid()) + ".img";
    static const int file = [] {
        std::vector<unsigned char> first(kVolumeBytes, 0);
        const unsigned char jump[] = {0xEB, 0x58, 0x90};
        std::memcpy(first.data(), jump, 3);
        std::memcpy(first.data() + 3, "-FVE-FS-", 8);
        first[11] = 0x00, first[12] = 0x02;  // 512 bytes a sector
        for (int copy = 1; copy <= 3; ++copy)
            for (int i = 0; i < 8; ++i)
                first[0xB0 + 8 * (copy - 1) + i] = static_cast<unsigned char>((copy * kRegion) >> (8 * i));
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || pwrite(fd, first.data(), first.size(), 0) != static_cast<ssize_t>(first.size())) __builtin_trap();
        return fd;
    }();
    static std::vector<unsigned char> copy(kRegion);
    std::fill(copy.begin(), copy.end(), 0);
    std::memcpy(copy.data(), data, std::min(size, kRegion));
    SealBitLockerMetadata(copy.data(), kRegion);
    for (int n = 1; n <= 3; ++n)
        if (pwrite(file, copy.data(), kRegion, static_cast<off_t>(n * kRegion)) != static_cast<ssize_t>(kRegion))
            __builtin_trap();
    std::string why;
    std::shared_ptr<platform::UnlockedVolume> opened = bitlocker::OpenClearKeyVolume(path, 0, kVolumeBytes, &why);
    if (!opened && why.empty()) __builtin_trap();  // a refusal always says why
    if (opened) {
        std::unique_ptr<platform::BlockDevice> device = opened->Device();
        std::vector<unsigned char> sectors(4096);
        size_t got = 0;
        for (uint64_t at : {uint64_t{0}, uint64_t{kRegion - 512}, uint64_t{kVolumeBytes - 100}})
            device->ReadAt(at, sectors.data(), sectors.size(), &got);
        if (device->WriteAt(0, sectors.data(), 512)) __builtin_trap();
    }
    return 0;
}
