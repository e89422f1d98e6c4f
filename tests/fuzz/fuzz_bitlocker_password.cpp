// The password path of a BitLocker volume's opening: metadata of any bytes
// (sealed with its checksum, so that the parser accepts what it would accept
// from a disk), a password or recovery password of any bytes, each protector
// of its kind unwrapped with a stretched key, then the volume key with what
// that opens. The stretching (2^20 rounds of SHA-256) is done once, outside
// the loop: every protector gets the same stretched key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitlocker_seal.h"
#include "bitlocker/bitlocker_metadata.h"
#include "bitlocker/bitlocker_own_unlock.h"

using namespace vantrel;
using namespace vantrel::bitlocker;

namespace {
std::string stretched;  // made once, before the first input (its time counts against no input)
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const unsigned char initial[32] = {1, 2, 3}, salt[16] = {4, 5, 6};
    stretched = StretchBitLockerKey(initial, salt, {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte: the kind of key and where the key's bytes end.
    const size_t keyBytes = std::min<size_t>(data[0] >> 1, size - 1);
    BitLockerKey key;
    key.How = (data[0] & 1) ? BitLockerKey::Kind::RecoveryPassword : BitLockerKey::Kind::Password;
    key.Secret = platform::SecretText(std::string_view(reinterpret_cast<const char*>(data + 1), keyBytes));
    std::vector<unsigned char> block(data + 1 + keyBytes, data + size);
    block.resize(std::max<size_t>(block.size(), 512));
    SealBitLockerMetadata(block.data(), block.size());
    const std::optional<bitlocker::BitLockerMetadata> metadata = bitlocker::ParseBitLockerMetadata(block.data(), block.size());
    if (!metadata) return 0;
    bool stopped = false;
    const KeyStretcher stretch = [](const unsigned char*, const unsigned char*) { return stretched; };
    std::string masterKey = MasterKeyFromPassword(*metadata, key, stretch, &stopped);
    if (stopped) __builtin_trap();  // the stretcher never stops
    if (!masterKey.empty()) {
        if (masterKey.size() < 32) __builtin_trap();
        uint16_t method = 0;
        UnwrapBitLockerKey(reinterpret_cast<const unsigned char*>(masterKey.data()), metadata->EncryptedVolumeKey.data(),
                           metadata->EncryptedVolumeKey.size(), &method);
    }
    const KeyStretcher stops = [](const unsigned char*, const unsigned char*) { return std::string(); };
    stopped = false;
    if (!MasterKeyFromPassword(*metadata, key, stops, &stopped).empty()) __builtin_trap();
    return 0;
}
