// BitLocker's metadata on any bytes: the first sector's offsets and a
// metadata block parsed without reading past them; every protector has an
// identifier in GUID form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitlocker_seal.h"
#include "bitlocker/bitlocker_metadata.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (bitlocker::BitLockerMetadataOffsets(data, size).size() > 3) __builtin_trap();
    // As it came (a checksum that fails is refused), then with its checksum made to hold.
    bitlocker::ParseBitLockerMetadata(data, size);
    std::vector<unsigned char> sealed(data, data + size);
    SealBitLockerMetadata(sealed.data(), sealed.size());
    if (const auto metadata = bitlocker::ParseBitLockerMetadata(sealed.data(), sealed.size())) {
        for (const bitlocker::BitLockerProtector& p : metadata->Protectors)
            if (p.Identifier.size() != 36) __builtin_trap();
        bitlocker::EncryptionMethodName(metadata->EncryptionMethod);
    }
    return 0;
}
