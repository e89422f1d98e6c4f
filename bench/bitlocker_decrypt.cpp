// The BitLocker sector cipher's rate alone: AES-XTS 128 over sectors of 512
// bytes, as a deep scan of a BitLocker volume asks for them (4 MiB a read),
// decrypted again and again for about a second. Prints MiB/s.
//   bitlocker-decrypt-bench [SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bitlocker/bitlocker_sector_cipher.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    constexpr uint32_t kSector = 512;
    std::vector<unsigned char> buffer(4u << 20, 0x5A);
    vantrel::bitlocker::BitLockerSectorCipher cipher(0x8004, std::string(32, '\x42'));
    const auto start = std::chrono::steady_clock::now();
    uint64_t bytes = 0, offset = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!cipher.Decrypt(buffer.data(), buffer.size() / kSector, offset, kSector)) return 1;
        bytes += buffer.size();
        offset += buffer.size();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.0f\n", bytes / elapsed / 1048576.0);
    return 0;
}
