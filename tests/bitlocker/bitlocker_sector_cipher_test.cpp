// The batched sector cipher of BitLocker volumes against OpenSSL's own AES-XTS
// and AES-CBC, one sector at a time: every method, sectors of 512 and 4096
// bytes, batches that end inside a sector run and sectors far into a volume.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "bitlocker/bitlocker_sector_cipher.h"

namespace vantrel::bitlocker {
namespace {

// What BitLocker wrote: each sector encrypted on its own by OpenSSL's mode,
// the XTS tweak its number, the CBC IV its byte offset encrypted with the key.
std::vector<unsigned char> EncryptSectors(uint16_t method, const std::string& key, const std::vector<unsigned char>& plain,
                                          uint64_t offset, uint32_t sectorSize) {
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const bool wide = method == 0x8003 || method == 0x8005;
    const bool xts = method == 0x8004 || method == 0x8005;
    std::vector<unsigned char> out(plain.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (size_t s = 0; s * sectorSize < plain.size(); ++s) {
        const uint64_t at = offset + s * sectorSize;
        unsigned char iv[16] = {};
        const uint64_t start = xts ? at / sectorSize : at;
        for (int i = 0; i < 8; ++i) iv[i] = static_cast<unsigned char>(start >> (8 * i));
        int length = 0;
        if (!xts) {  // the IV: the offset encrypted
            EXPECT_EQ(EVP_EncryptInit_ex(context, wide ? EVP_aes_256_ecb() : EVP_aes_128_ecb(), nullptr, k, nullptr), 1);
            EVP_CIPHER_CTX_set_padding(context, 0);
            EXPECT_EQ(EVP_EncryptUpdate(context, iv, &length, iv, 16), 1);
        }
        const EVP_CIPHER* mode = xts ? (wide ? EVP_aes_256_xts() : EVP_aes_128_xts())
                                     : (wide ? EVP_aes_256_cbc() : EVP_aes_128_cbc());
        EXPECT_EQ(EVP_EncryptInit_ex(context, mode, nullptr, k, iv), 1);
        EVP_CIPHER_CTX_set_padding(context, 0);
        EXPECT_EQ(EVP_EncryptUpdate(context, out.data() + s * sectorSize, &length, plain.data() + s * sectorSize,
                                    static_cast<int>(sectorSize)),
                  1);
    }
    EVP_CIPHER_CTX_free(context);
    return out;
}

TEST(BitLockerSectorCipher, DecryptsWhatOpenSslEncryptedSectorBySector) {
    std::mt19937 random(11);
    auto bytes = [&](size_t n) {
        std::string out(n, '\0');
        for (char& c : out) c = static_cast<char>(random());
        return out;
    };
    struct Case {
        uint16_t method;
        size_t keyBytes;
    };
    for (const Case c : {Case{0x8002, 16}, Case{0x8003, 32}, Case{0x8004, 32}, Case{0x8005, 64}}) {
        const std::string key = bytes(c.keyBytes);
        for (const uint32_t sectorSize : {512u, 4096u}) {
            // More sectors than one batch holds, and an odd count, far into the volume.
            const size_t sectors = 64 * 1024 / sectorSize * 2 + 3;
            const uint64_t offset = (uint64_t{3} << 40) + 7ull * sectorSize;
            const std::string text = bytes(sectors * sectorSize);
            const std::vector<unsigned char> plain(text.begin(), text.end());
            std::vector<unsigned char> sealed = EncryptSectors(c.method, key, plain, offset, sectorSize);
            ASSERT_NE(sealed, plain);

            BitLockerSectorCipher cipher(c.method, key);
            std::vector<unsigned char> all = sealed;
            ASSERT_TRUE(cipher.Decrypt(all.data(), sectors, offset, sectorSize)) << c.method;
            EXPECT_EQ(all, plain) << c.method << " " << sectorSize;
            // One sector alone, as a read of a part of a sector asks for it.
            std::vector<unsigned char> one(sealed.begin() + 5 * sectorSize, sealed.begin() + 6 * sectorSize);
            ASSERT_TRUE(cipher.Decrypt(one.data(), 1, offset + 5 * sectorSize, sectorSize));
            EXPECT_TRUE(std::equal(one.begin(), one.end(), plain.begin() + 5 * sectorSize)) << c.method;
        }
    }
    // A key too short for its method, or a method these ciphers are not, decrypts nothing.
    std::vector<unsigned char> sector(512, 0x5A);
    EXPECT_FALSE(BitLockerSectorCipher(0x8005, std::string(32, 'k')).Decrypt(sector.data(), 1, 0, 512));
    EXPECT_FALSE(BitLockerSectorCipher(0x8000, std::string(64, 'k')).Decrypt(sector.data(), 1, 0, 512));
    EXPECT_EQ(sector, std::vector<unsigned char>(512, 0x5A));
}

}  // namespace
}  // namespace vantrel::bitlocker
