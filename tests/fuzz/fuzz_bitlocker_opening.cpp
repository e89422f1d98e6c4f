// Opening a BitLocker volume whose metadata is the fuzzer's bytes: a volume
// file is made whose first sector names three metadata copies, each of them
// these bytes, and its clear key is tried (the way a volume whose protection
// is suspended opens). Damaged metadata gives a reason, never a read outside
// its buffers; a volume that opens reads in clear, and is never written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bitlocker_seal.h"
#include "platform/bitlocker_own_unlock.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kRegion = 0x10000;
    static const std::string path = "/tmp/fuzz-bitlocker-" + std::to_string(getpid()) + ".img";
    std::vector<unsigned char> volume(4 * kRegion, 0);
    const unsigned char jump[] = {0xEB, 0x58, 0x90};
    std::memcpy(volume.data(), jump, 3);
    std::memcpy(volume.data() + 3, "-FVE-FS-", 8);
    volume[11] = 0x00, volume[12] = 0x02;  // 512 bytes a sector
    for (int copy = 1; copy <= 3; ++copy) {
        const uint64_t at = copy * kRegion;
        for (int i = 0; i < 8; ++i) volume[0xB0 + 8 * (copy - 1) + i] = static_cast<unsigned char>(at >> (8 * i));
        std::memcpy(volume.data() + at, data, std::min(size, kRegion));
        SealBitLockerMetadata(volume.data() + at, kRegion);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(volume.data()), static_cast<std::streamsize>(volume.size()));
    std::string why;
    std::shared_ptr<platform::UnlockedVolume> opened = platform::OpenClearKeyVolume(path, 0, volume.size(), &why);
    if (!opened && why.empty()) __builtin_trap();  // a refusal always says why
    if (opened) {
        std::unique_ptr<platform::BlockDevice> device = opened->Device();
        std::vector<unsigned char> sectors(4096);
        size_t got = 0;
        for (uint64_t at : {uint64_t{0}, uint64_t{kRegion - 512}, uint64_t{volume.size() - 100}})
            device->ReadAt(at, sectors.data(), sectors.size(), &got);
        if (device->WriteAt(0, sectors.data(), 512)) __builtin_trap();
    }
    return 0;
}
