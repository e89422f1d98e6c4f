#include "bitlocker/bitlocker_sector_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel::bitlocker {
namespace {

constexpr size_t kBlock = 16;
// Sectors decrypted in one pass: at most this many bytes, so that the
// batch's tweaks or ciphertext stay in the processor's cache.
constexpr size_t kBatchBytes = 32 * 1024;

static_assert(std::endian::native == std::endian::little, "tweaks are computed as little-endian words");

// The block of a sector's number or byte offset: 8 bytes little-endian, then zeros.
void PlaceBlock(unsigned char* block, uint64_t value) {
    std::memset(block, 0, kBlock);
    std::memcpy(block, &value, sizeof value);
}

// into ^= with, over whole blocks: 16 bytes at a time where the processor
// has SSE2 (every x86-64 one), else 8.
void XorBlocks(unsigned char* into, const unsigned char* with, size_t bytes) {
#if defined(__SSE2__)
    for (size_t i = 0; i < bytes; i += kBlock) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(into + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(with + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + i), _mm_xor_si128(a, b));
    }
#else
    for (size_t i = 0; i < bytes; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, into + i, 8);
        std::memcpy(&b, with + i, 8);
        a ^= b;
        std::memcpy(into + i, &a, 8);
    }
#endif
}

// Joins (XOR) each block of count sectors to its XTS tweak: the sector's
// start multiplied by x^j in GF(2^128) for block j, the 128 bits taken
// little-endian. The tweaks are made in registers as the blocks pass, four
// sectors side by side, whose tweaks do not wait on each other.
void JoinTweaks(unsigned char* sectors, size_t count, const unsigned char* starts, size_t sectorSize) {
#if defined(__SSE2__)
    // Where the bits shifted out of each half go: the low half's top bit into
    // the high half's bit 0, the high half's top bit back as 0x87.
    const __m128i reduction = _mm_set_epi32(0, 1, 0, 0x87);
    auto timesX = [&reduction](__m128i t) {
        const __m128i carries = _mm_srai_epi32(_mm_shuffle_epi32(t, _MM_SHUFFLE(1, 1, 3, 3)), 31);
        return _mm_xor_si128(_mm_slli_epi64(t, 1), _mm_and_si128(carries, reduction));
    };
    auto join = [](unsigned char* at, __m128i tweak) {
        auto* block = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(block, _mm_xor_si128(_mm_loadu_si128(block), tweak));
    };
    auto startOf = [starts](size_t s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(starts + s * kBlock)); };
    size_t s = 0;
    for (; s + 4 <= count; s += 4) {  // written out, so that the four tweaks stay in registers
        __m128i t0 = startOf(s), t1 = startOf(s + 1), t2 = startOf(s + 2), t3 = startOf(s + 3);
        unsigned char* first = sectors + s * sectorSize;
        for (size_t j = 0; j < sectorSize; j += kBlock) {
            join(first + j, t0);
            join(first + sectorSize + j, t1);
            join(first + 2 * sectorSize + j, t2);
            join(first + 3 * sectorSize + j, t3);
            t0 = timesX(t0);
            t1 = timesX(t1);
            t2 = timesX(t2);
            t3 = timesX(t3);
        }
    }
    for (; s < count; ++s) {
        __m128i tweak = startOf(s);
        for (size_t j = 0; j < sectorSize; j += kBlock) {
            join(sectors + s * sectorSize + j, tweak);
            tweak = timesX(tweak);
        }
    }
#else
    for (size_t s = 0; s < count; ++s) {
        unsigned char* sector = sectors + s * sectorSize;
        uint64_t low, high;
        std::memcpy(&low, starts + s * kBlock, 8);
        std::memcpy(&high, starts + s * kBlock + 8, 8);
        for (size_t j = 0; j < sectorSize; j += kBlock) {
            uint64_t a, b;
            std::memcpy(&a, sector + j, 8);
            std::memcpy(&b, sector + j + 8, 8);
            a ^= low;
            b ^= high;
            std::memcpy(sector + j, &a, 8);
            std::memcpy(sector + j + 8, &b, 8);
            const uint64_t carry = high >> 63;
            high = (high << 1) | (low >> 63);
            low = (low << 1) ^ (carry * 0x87);
        }
    }
#endif
}

bool RunEcb(EVP_CIPHER_CTX* context, unsigned char* out, const unsigned char* in, size_t bytes) {
    int length = 0;
    return bytes <= INT_MAX && EVP_CipherUpdate(context, out, &length, in, static_cast<int>(bytes)) == 1 &&
           static_cast<size_t>(length) == bytes;
}

}  // namespace

struct BitLockerSectorCipher::Contexts {
    EVP_CIPHER_CTX* blocks = EVP_CIPHER_CTX_new();  // decrypts the sectors' blocks
    EVP_CIPHER_CTX* starts = EVP_CIPHER_CTX_new();  // encrypts the tweaks or IVs
    ~Contexts() {
        EVP_CIPHER_CTX_free(blocks);  // their key schedules are cleansed as they are freed
        EVP_CIPHER_CTX_free(starts);
    }
};

BitLockerSectorCipher::BitLockerSectorCipher(uint16_t method, std::string key)
    : method_(method), contexts_(std::make_unique<Contexts>()) {
    if (Supported(method, key.size()) && contexts_->blocks && contexts_->starts) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
        const bool wide = method == 0x8003 || method == 0x8005;
        const EVP_CIPHER* ecb = wide ? EVP_aes_256_ecb() : EVP_aes_128_ecb();
        // XTS: the data key, then the tweak key; CBC: one key for both.
        const unsigned char* startKey = Xts() ? bytes + (wide ? 32 : 16) : bytes;
        ready_ = EVP_DecryptInit_ex(contexts_->blocks, ecb, nullptr, bytes, nullptr) == 1 &&
                 EVP_EncryptInit_ex(contexts_->starts, ecb, nullptr, startKey, nullptr) == 1 &&
                 EVP_CIPHER_CTX_set_padding(contexts_->blocks, 0) == 1 &&
                 EVP_CIPHER_CTX_set_padding(contexts_->starts, 0) == 1;
    }
    OPENSSL_cleanse(key.data(), key.size());
}

BitLockerSectorCipher::~BitLockerSectorCipher() = default;

bool BitLockerSectorCipher::Supported(uint16_t method, size_t keyBytes) {
    switch (method) {
        case 0x8002: return keyBytes >= 16;  // AES-CBC 128
        case 0x8003: return keyBytes >= 32;  // AES-CBC 256
        case 0x8004: return keyBytes >= 32;  // AES-XTS 128: two keys of 128 bits
        case 0x8005: return keyBytes >= 64;  // AES-XTS 256
        default: return false;                // the Elephant diffuser is left to libbde
    }
}

bool BitLockerSectorCipher::Decrypt(unsigned char* sectors, size_t count, uint64_t offset, uint32_t sectorSize) {
    if (!ready_ || sectorSize == 0 || sectorSize % kBlock != 0) return false;
    const size_t perBatch = std::max<size_t>(1, kBatchBytes / sectorSize);
    for (size_t done = 0; done < count; done += perBatch) {
        const size_t now = std::min(perBatch, count - done);
        if (!DecryptBatch(sectors + done * sectorSize, now, offset + done * uint64_t{sectorSize}, sectorSize))
            return false;
    }
    return true;
}

bool BitLockerSectorCipher::DecryptBatch(unsigned char* sectors, size_t count, uint64_t offset, uint32_t sectorSize) {
    const size_t bytes = count * sectorSize;
    scratch_.resize(bytes);
    starts_.resize(count * kBlock);
    // Each sector's start: XTS, its number encrypted with the tweak key; CBC, its byte offset encrypted.
    for (size_t s = 0; s < count; ++s) {
        const uint64_t at = offset + s * uint64_t{sectorSize};
        PlaceBlock(starts_.data() + s * kBlock, Xts() ? at / sectorSize : at);
    }
    if (!RunEcb(contexts_->starts, starts_.data(), starts_.data(), starts_.size())) return false;

    if (Xts()) {
        // Each block is joined to its tweak before and after the decryption.
        JoinTweaks(sectors, count, starts_.data(), sectorSize);
        if (!RunEcb(contexts_->blocks, sectors, sectors, bytes)) return false;
        JoinTweaks(sectors, count, starts_.data(), sectorSize);
        return true;
    }
    // CBC: each block decrypted, then joined with the ciphertext block before
    // it (the sector's IV before its first block).
    std::memcpy(scratch_.data(), sectors, bytes);
    if (!RunEcb(contexts_->blocks, sectors, scratch_.data(), bytes)) return false;
    for (size_t s = 0; s < count; ++s) {
        unsigned char* plain = sectors + s * sectorSize;
        const unsigned char* cipher = scratch_.data() + s * sectorSize;
        XorBlocks(plain, starts_.data() + s * kBlock, kBlock);
        XorBlocks(plain + kBlock, cipher, sectorSize - kBlock);
    }
    return true;
}

}  // namespace vantrel::bitlocker
