#pragma once
// The sector cipher of a BitLocker volume without the Elephant diffuser:
// AES-CBC, whose IV is the sector's byte offset encrypted with the same key,
// or AES-XTS, whose tweak is the sector's number. Many sectors decrypt in one
// pass: the IVs or tweaks of a batch are made in one call, and the blocks of
// all its sectors go through AES in one call of OpenSSL's libcrypto (as ECB,
// which its AES-NI code runs several blocks at a time), the chaining or the
// tweak applied around that call. One call per sector, each setting its own
// IV, spends more time in the calls than in AES.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::bitlocker {

class BitLockerSectorCipher {
public:
    // The key's bytes are wiped once its schedules are made.
    BitLockerSectorCipher(uint16_t method, std::string key);
    ~BitLockerSectorCipher();
    BitLockerSectorCipher(const BitLockerSectorCipher&) = delete;
    BitLockerSectorCipher& operator=(const BitLockerSectorCipher&) = delete;

    // Whether the method is one of these ciphers and the key long enough for it.
    static bool Supported(uint16_t method, size_t keyBytes);

    // Decrypts count sectors of sectorSize bytes (a multiple of 16) in place:
    // the first stored at byte offset `offset` of the volume, the others one
    // after the other. False when the cipher could not be set up or run.
    bool Decrypt(unsigned char* sectors, size_t count, uint64_t offset, uint32_t sectorSize);

private:
    bool DecryptBatch(unsigned char* sectors, size_t count, uint64_t offset, uint32_t sectorSize);
    bool Xts() const { return method_ == 0x8004 || method_ == 0x8005; }

    uint16_t method_;
    struct Contexts;
    std::unique_ptr<Contexts> contexts_;
    bool ready_ = false;
    std::vector<unsigned char> scratch_;  // a batch's ciphertext (CBC)
    std::vector<unsigned char> starts_;   // a batch's encrypted tweaks or IVs, one block a sector
};

}  // namespace vantrel::bitlocker
