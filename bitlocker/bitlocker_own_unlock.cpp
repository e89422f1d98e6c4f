/*
 * Opens a BitLocker volume and serves its clear bytes through a read-only block device. Keys form
 * a chain: a password is hashed and stretched with a protector's salt, the result unwraps the
 * master key, and that unwraps the volume key; a suspended volume enters the chain at the master
 * key with its clear key. Each opening starts from the first metadata copy that parses. The opened
 * volume then decrypts on demand, sector by sector, and hides the metadata and the relocated first
 * sectors. Its devices share one volume object, whose lock lets one read run at a time.
 */
#include "bitlocker/bitlocker_own_unlock.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "bitlocker/bitlocker_metadata.h"
#include "base/little_endian.h"
#include "bitlocker/recovery_password.h"
#include "bitlocker/bitlocker_sector_cipher.h"
#include "platform/block_device.h"
#include "platform/text_encoding.h"

namespace vantrel::bitlocker {
namespace {

constexpr size_t kNonceBytes = 12;
constexpr size_t kMacBytes = 16;
constexpr size_t kContainerHeaderBytes = 12;  // size, version, unknown, encryption method
// Each metadata copy takes this much room on the volume, read as zeros.
constexpr uint64_t kMetadataRegionBytes = 64 * 1024;

// Frees the OpenSSL context on every way out of the function that declares it. It is copyable by
// default, and a copy would free the same context twice, so keep it a plain local.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Where the volume's bytes lie, and which read as zeros.
struct VolumeLayout {
    uint64_t Size = 0;
    uint32_t SectorSize = 512;
    uint64_t EncryptedBytes = 0;  // from the start; 0: all
    // HeaderBytes of 0 means that no sectors are relocated.
    uint64_t HeaderOffset = 0, HeaderBytes = 0;
    std::vector<uint64_t> Hidden;  // starts of regions of kMetadataRegionBytes that read as zeros

    // Whether every sector of [at, at + count) is read from its own place and decrypted.
    bool Plain(uint64_t at, uint64_t count) const {
        // Ranges are half-open, so a read that ends exactly where a hidden region starts does not
        // touch it.
        const uint64_t end = at + count;
        for (uint64_t start : Hidden)
            if (at < start + kMetadataRegionBytes && start < end) return false;
        // Two places disqualify a read: the volume's start, whose bytes lie at HeaderOffset, and
        // the store at HeaderOffset itself, which reads as zeros. With 8192 header bytes, a read
        // at 7680 is refused and one at 8192 passes this part if it stays clear of the store.
        if (HeaderBytes > 0 && ((at < HeaderBytes) || (at < HeaderOffset + HeaderBytes && HeaderOffset < end))) return false;
        // A range across the end of the encrypted part mixes both kinds of sector, so it must go
        // sector by sector as well.
        return EncryptedBytes == 0 || end <= EncryptedBytes;
    }
    // SectorAt asks this about a sector's first byte, and the answer is taken for the whole
    // sector.
    bool Hides(uint64_t at) const {
        for (uint64_t start : Hidden)
            if (at >= start && at < start + kMetadataRegionBytes) return true;
        return HeaderBytes > 0 && at >= HeaderOffset && at < HeaderOffset + HeaderBytes;
    }
};

// Must be owned by a shared_ptr, because Device() hands out devices through shared_from_this().
class DecryptedVolume final : public platform::UnlockedVolume, public std::enable_shared_from_this<DecryptedVolume> {
public:
    DecryptedVolume(std::unique_ptr<platform::BlockDevice> device, uint64_t offset, VolumeLayout layout, uint16_t method,
                   std::string key, std::string note)
        : device_(std::move(device)), offset_(offset), layout_(std::move(layout)), cipher_(method, std::move(key)),
          note_(std::move(note)) {}
    std::unique_ptr<platform::BlockDevice> Device() override;
    std::string Note() const override { return note_; }

    bool Read(uint64_t at, unsigned char* buffer, size_t count, size_t* delivered) {
        // Every device made from this volume ends up here, and they share block_, the cipher and
        // the underlying device.
        std::lock_guard<std::mutex> hold(lock_);
        *delivered = 0;
        if (at >= layout_.Size) return false;
        // The end of the volume shortens a read: with a size of 4096, 1024 bytes asked at 3584
        // become 512. The plain test below uses the shortened count.
        count = static_cast<size_t>(std::min<uint64_t>(count, layout_.Size - at));
        const uint32_t sector = layout_.SectorSize;
        // Whole sectors of the plain kind (not hidden, not relocated, still
        // encrypted) are read in one read and decrypted where they land.
        if (at % sector == 0 && count % sector == 0 && layout_.Plain(at, count)) {
            size_t got = 0;
            std::memset(buffer, 0, count);
            if (!device_->ReadAt(offset_ + at, buffer, count, &got)) return false;
            // The cipher gets the position within the volume, without offset_, which matters only
            // for reaching the bytes on the device.
            if (!cipher_.Decrypt(buffer, count / sector, at, sector)) return false;
            *delivered = count;
            return true;
        }
        std::vector<unsigned char>& block = block_;
        block.resize(sector);
        // Unaligned ends are cut out of whole decrypted sectors. With 512-byte sectors, 100 bytes
        // at 1000 take 24 from the sector at 512 (from its byte 488), then 76 from the sector at
        // 1024.
        for (uint64_t done = 0; done < count;) {
            const uint64_t here = at + done;
            const uint64_t first = here / sector * sector;
            const size_t within = static_cast<size_t>(here - first);
            const size_t take = static_cast<size_t>(std::min<uint64_t>(sector - within, count - done));
            // A failure after some bytes is a short success with their count in *delivered; only a
            // failure on the first sector makes the read fail.
            if (!SectorAt(first, block.data())) return done > 0 && (*delivered = static_cast<size_t>(done), true);
            std::memcpy(buffer + done, block.data() + within, take);
            done += take;
        }
        *delivered = count;
        return true;
    }
    uint64_t Size() const { return layout_.Size; }

private:
    // The clear bytes of the sector at byte offset at of the volume.
    bool SectorAt(uint64_t at, unsigned char* sector) {
        const uint32_t bytes = layout_.SectorSize;
        // Tested before relocation, so a hidden sector gives zeros without touching the device.
        if (layout_.Hides(at)) {
            std::memset(sector, 0, bytes);
            return true;
        }
        // The first sectors are kept elsewhere, encrypted where they are kept.
        const uint64_t stored = at < layout_.HeaderBytes ? layout_.HeaderOffset + at : at;
        size_t got = 0;
        std::memset(sector, 0, bytes);
        if (!device_->ReadAt(offset_ + stored, sector, bytes, &got)) return false;
        // The place where the bytes are stored decides, not the place asked for: a relocated first
        // sector kept beyond the encrypted part is already clear although its own offset is below
        // the limit.
        if (layout_.EncryptedBytes != 0 && stored >= layout_.EncryptedBytes) return true;  // decrypted already
        return cipher_.Decrypt(sector, 1, stored, bytes);
    }

    std::unique_ptr<platform::BlockDevice> device_;
    uint64_t offset_;
    VolumeLayout layout_;
    BitLockerSectorCipher cipher_;
    std::string note_;
    // Scratch for one sector, kept between reads so that its memory is reused; it is used only
    // under lock_.
    std::vector<unsigned char> block_;
    std::mutex lock_;
};

// Its share in the volume keeps the key and the underlying device alive as long as any such device
// exists.
class DecryptedDevice final : public platform::BlockDevice {
public:
    explicit DecryptedDevice(std::shared_ptr<DecryptedVolume> volume) : volume_(std::move(volume)) {}
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        return volume_->Read(offset, static_cast<unsigned char*>(buffer), count, delivered);
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }  // never written
    std::optional<uint64_t> ByteSize() const override { return volume_->Size(); }

private:
    std::shared_ptr<DecryptedVolume> volume_;
};

// Defined here because it needs the complete DecryptedDevice, which in turn calls the volume's
// Read.
std::unique_ptr<platform::BlockDevice> DecryptedVolume::Device() { return std::make_unique<DecryptedDevice>(shared_from_this()); }

}  // namespace

// Decrypts an AES-CCM value (12-byte nonce, 16-byte MAC, sealed container) and returns the key
// inside, or an empty string when the value is too short, the MAC fails or the container's size is
// impossible. A 32-byte key makes a container of 12 + 32 = 44 bytes and a value of 72.
std::string UnwrapBitLockerKey(const unsigned char key[32], const unsigned char* value, size_t size, uint16_t* method) {
    // This minimum also guarantees the 12 container bytes that are read below.
    if (size < kNonceBytes + kMacBytes + kContainerHeaderBytes) return {};
    const unsigned char* nonce = value;
    const unsigned char* mac = value + kNonceBytes;
    const unsigned char* sealed = mac + kMacBytes;
    const size_t sealedBytes = size - kNonceBytes - kMacBytes;
    std::string open(sealedBytes, '\0');
    CipherContext ccm;
    int length = 0;
    // CCM depends on this order: the nonce length and the expected MAC are set before the key and
    // nonce, and all the sealed bytes go through a single update, which is where the MAC is
    // verified.
    const bool opened =
        EVP_DecryptInit_ex(ccm.ctx, EVP_aes_256_ccm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ccm.ctx, EVP_CTRL_CCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ccm.ctx, EVP_CTRL_CCM_SET_TAG, static_cast<int>(kMacBytes), const_cast<unsigned char*>(mac)) == 1 &&
        EVP_DecryptInit_ex(ccm.ctx, nullptr, nullptr, key, nonce) == 1 &&
        EVP_DecryptUpdate(ccm.ctx, reinterpret_cast<unsigned char*>(open.data()), &length, sealed,
                          static_cast<int>(sealedBytes)) == 1;  // false when the MAC does not match
    const auto* container = reinterpret_cast<const unsigned char*>(open.data());
    // opened is tested first, so the size field is trusted only after the MAC matched. The lower
    // bound keeps the subtraction below from wrapping, the upper one keeps the key within the
    // container.
    if (!opened || ReadU32(container) < kContainerHeaderBytes || ReadU32(container) > sealedBytes) {
        std::fill(open.begin(), open.end(), '\0');
        return {};
    }
    // Written on success only; a caller that does not need the method passes nullptr.
    if (method) *method = ReadU16(container + 8);
    std::string keyBytes = open.substr(kContainerHeaderBytes, ReadU32(container) - kContainerHeaderBytes);
    std::fill(open.begin(), open.end(), '\0');
    return keyBytes;
}

namespace {

// The volume's first sector and its metadata, read from the first copy that parses.
struct VolumeFacts {
    // Left open after the metadata is read: OpenWithMasterKey moves it into the volume, which goes
    // on reading through it.
    std::unique_ptr<platform::BlockDevice> Device;
    std::vector<unsigned char> FirstSector;
    BitLockerMetadata Metadata;
};

// Metadata offsets count from the volume's start, so offset is added to each. The caller must pass
// a valid why, since every failure writes to it.
std::optional<VolumeFacts> ReadVolumeFacts(const std::string& path, uint64_t offset, uint64_t size, std::string* why) {
    VolumeFacts facts;
    facts.Device = platform::OpenBlockDevice(path, platform::DeviceAccess::ReadOnly);
    // The comma sets the reason first and then returns nullopt; the same form is used for other
    // failures below.
    if (!facts.Device) return *why = "cannot read the volume's bytes", std::nullopt;
    facts.FirstSector.resize(512);
    size_t got = 0;
    if (!facts.Device->ReadAt(offset, facts.FirstSector.data(), facts.FirstSector.size(), &got) || got < 512)
        return *why = "cannot read the volume's first sector", std::nullopt;
    for (uint64_t at : BitLockerMetadataOffsets(facts.FirstSector.data(), facts.FirstSector.size())) {
        std::vector<unsigned char> block(kMetadataRegionBytes);
        // A copy that lies outside the volume or cannot be read is passed over, and the next one
        // is tried.
        if (at >= size || !facts.Device->ReadAt(offset + at, block.data(), block.size(), &got)) continue;
        // The parser is given the bytes that arrived, not the buffer's size, so a short read is
        // enough if it holds the metadata and its validation.
        if (std::optional<BitLockerMetadata> parsed = ParseBitLockerMetadata(block.data(), got)) {
            facts.Metadata = std::move(*parsed);
            return facts;
        }
    }
    *why = "its BitLocker metadata cannot be read: every copy of it is damaged";
    return std::nullopt;
}

// The volume read with its master key: the volume's key unwrapped, and the
// sectors decrypted; nullptr with the reason in *why.
std::shared_ptr<platform::UnlockedVolume> OpenWithMasterKey(VolumeFacts facts, uint64_t offset, uint64_t size,
                                                  std::string masterKey, std::string note, std::string* why) {
    uint16_t method = 0;
    std::string volumeKey = UnwrapBitLockerKey(reinterpret_cast<const unsigned char*>(masterKey.data()),
                                               facts.Metadata.EncryptedVolumeKey.data(),
                                               facts.Metadata.EncryptedVolumeKey.size(), &method);
    // Wiped before the result is examined, so that no return below leaves it behind.
    std::fill(masterKey.begin(), masterKey.end(), '\0');
    if (volumeKey.empty()) return *why = "its master key does not open its volume key: the metadata is damaged", nullptr;
    // Asked with the method and length found in the unwrapped container, which is what the volume
    // will be decrypted with.
    if (!BitLockerSectorCipher::Supported(method, volumeKey.size())) {
        std::fill(volumeKey.begin(), volumeKey.end(), '\0');
        return *why = "its cipher (" + EncryptionMethodName(method) + ") is read by libbde alone", nullptr;
    }
    VolumeLayout layout;
    layout.Size = size;
    // Bytes 11 and 12 of a boot sector hold the bytes per sector; a value other than the four
    // accepted ones falls back to 512.
    const uint32_t sectorSize = ReadU16(facts.FirstSector.data() + 11);
    layout.SectorSize = sectorSize == 512 || sectorSize == 1024 || sectorSize == 2048 || sectorSize == 4096 ? sectorSize : 512;
    layout.EncryptedBytes = facts.Metadata.EncryptedBytes;
    layout.HeaderOffset = facts.Metadata.VolumeHeaderOffset;
    // An entry's byte count wins; otherwise the block header's sector count is converted, for
    // example 16 sectors of 512 to 8192 bytes.
    layout.HeaderBytes = facts.Metadata.VolumeHeaderBytes != 0
                             ? facts.Metadata.VolumeHeaderBytes
                             : uint64_t{facts.Metadata.VolumeHeaderSectors} * layout.SectorSize;
    // Taken from the first sector, where zero offsets are dropped. The parsed MetadataOffsets may
    // hold zeros, and a zero here would blank the volume's first 64 KiB.
    layout.Hidden = BitLockerMetadataOffsets(facts.FirstSector.data(), facts.FirstSector.size());
    return std::make_shared<DecryptedVolume>(std::move(facts.Device), offset, std::move(layout), method,
                                             std::move(volumeKey), std::move(note));
}

// Returns the 32 raw digest bytes, not hexadecimal text.
std::string Sha256(const void* data, size_t size) {
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(static_cast<const unsigned char*>(data), size, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// The hash a key's stretching starts from: of a recovery password, the
// SHA-256 of its 16 key bytes (each group divided by 11, little-endian); of
// a password, the SHA-256 of the SHA-256 of its UTF-16LE spelling.
std::string InitialHash(const BitLockerKey& key) {
    if (key.How == BitLockerKey::Kind::RecoveryPassword) {
        std::optional<std::array<unsigned char, 16>> bytes = RecoveryPasswordKey(key.Secret);
        // An empty hash tells MasterKeyFromPassword that the text is no recovery password.
        if (!bytes) return {};
        std::string hash = Sha256(bytes->data(), bytes->size());
        bytes->fill(0);
        return hash;
    }
    std::u16string wide = platform::Utf16FromUtf8(key.Secret.View());
    platform::SecretText utf16le;
    // The low byte goes first and no terminator is added: "a" becomes 61 00.
    for (char16_t c : wide) utf16le.Append(static_cast<char>(c & 0xFF)), utf16le.Append(static_cast<char>(c >> 8));
    platform::WipeBytes(wide.data(), wide.size() * sizeof(char16_t));
    std::string once = Sha256(utf16le.data(), utf16le.size());
    std::string twice = Sha256(once.data(), once.size());
    platform::WipeBytes(once.data(), once.size());
    return twice;
}

}  // namespace

// Turns an initial hash into the 32-byte key that unwraps a protector's master key, through
// 1,048,576 chained SHA-256 rounds. Each round hashes the whole 88-byte state and writes the
// digest over its first 32 bytes, so no round can be skipped or reordered. The result is empty if
// OpenSSL fails or progress asks to stop.
std::string StretchBitLockerKey(const unsigned char initial[32], const unsigned char salt[16], const KeyProgress& progress) {
    constexpr uint64_t kRounds = uint64_t{1} << 20;
    // The last hash, the initial hash, the salt, the round's number (little-endian).
    unsigned char state[32 + 32 + 16 + 8] = {};
    std::memcpy(state + 32, initial, 32);
    std::memcpy(state + 64, salt, 16);
    // Fetched once, so that the rounds do not look the algorithm up again each time.
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    // Releases both objects on every return, including the one just below when only one of them
    // was made.
    struct Release {
        EVP_MD* md;
        EVP_MD_CTX* ctx;
        ~Release() {
            EVP_MD_CTX_free(ctx);
            EVP_MD_free(md);
        }
    } release{sha256, sha};
    if (!sha256 || !sha) return {};
    for (uint64_t round = 0; round < kRounds; ++round) {
        // The round number fills bytes 80 to 87, lowest byte first: round 258 gives 02 01 and six
        // zeros.
        for (int i = 0; i < 8; ++i) state[80 + i] = static_cast<unsigned char>(round >> (8 * i));
        unsigned int length = 0;
        // The digest may overwrite the state's head because the update has already consumed the
        // whole state.
        if (EVP_DigestInit_ex(sha, sha256, nullptr) != 1 || EVP_DigestUpdate(sha, state, sizeof state) != 1 ||
            EVP_DigestFinal_ex(sha, state, &length) != 1)
            return {};
        // Called every 16384 rounds, 64 times in all, with 0 at the first and 98 at the last;
        // returning false stops the work. The 100 comes after the loop.
        if (progress && round % 16384 == 0 && !progress(static_cast<int>(round * 100 / kRounds))) {
            std::fill(std::begin(state), std::end(state), 0);
            return {};
        }
    }
    std::string key(reinterpret_cast<const char*>(state), 32);
    std::fill(std::begin(state), std::end(state), 0);
    if (progress) progress(100);
    return key;
}

// Tries each protector of the key's kind until one yields a master key. An empty result means that
// none opened, or, with *stopped set, that stretching was cut short. *stopped is never cleared
// here, so callers start it at false.
std::string MasterKeyFromPassword(const BitLockerMetadata& metadata, const BitLockerKey& key, const KeyStretcher& stretch,
                                  bool* stopped) {
    const uint16_t wanted = key.How == BitLockerKey::Kind::RecoveryPassword ? 0x0800 : 0x2000;
    std::string initial;
    for (const BitLockerProtector& p : metadata.Protectors) {
        // The stretcher reads exactly 16 salt bytes, so another length cannot be used.
        if (p.Type != wanted || p.Salt.size() != 16 || p.EncryptedMasterKey.empty()) continue;
        // Computed at the first usable protector and reused for the rest: the salt enters only in
        // the stretching, which must be repeated for each one.
        if (initial.empty()) initial = InitialHash(key);
        if (initial.empty()) break;  // no recovery password at all
        std::string stretched = stretch(reinterpret_cast<const unsigned char*>(initial.data()), p.Salt.data());
        if (stretched.size() != 32) {
            platform::WipeBytes(stretched.data(), stretched.size());
            *stopped = true;
            break;
        }
        // A wrong password is found out here, by the MAC: the result is empty and the next
        // protector is tried.
        std::string masterKey = UnwrapBitLockerKey(reinterpret_cast<const unsigned char*>(stretched.data()),
                                                   p.EncryptedMasterKey.data(), p.EncryptedMasterKey.size(), nullptr);
        std::fill(stretched.begin(), stretched.end(), '\0');
        // Unwrapping the volume key reads 32 bytes of the master key, so a shorter one is not
        // returned.
        if (masterKey.size() >= 32) {
            std::fill(initial.begin(), initial.end(), '\0');
            return masterKey;
        }
    }
    std::fill(initial.begin(), initial.end(), '\0');
    return {};
}

namespace {

KeyStretcher StretcherWith(const KeyProgress& progress) {
    // Captures progress by copy, so the stretcher does not depend on the caller's object staying
    // alive.
    return [progress](const unsigned char initial[32], const unsigned char salt[16]) {
        return StretchBitLockerKey(initial, salt, progress);
    };
}

}  // namespace

// Follows the same chain as OpenWithPassword but returns the bare volume key instead of a volume.
// Any failure gives an empty string, and the reason in why is dropped.
std::string BitLockerVolumeKey(const std::string& path, uint64_t offset, uint64_t size, const BitLockerKey& key,
                               uint16_t* method) {
    std::string why;
    std::optional<VolumeFacts> facts = ReadVolumeFacts(path, offset, size, &why);
    bool stopped = false;
    // The empty progress means that the stretching runs to its end without reports.
    std::string masterKey = facts ? MasterKeyFromPassword(facts->Metadata, key, StretcherWith({}), &stopped) : std::string();
    if (masterKey.empty()) return {};
    std::string volumeKey = UnwrapBitLockerKey(reinterpret_cast<const unsigned char*>(masterKey.data()),
                                               facts->Metadata.EncryptedVolumeKey.data(),
                                               facts->Metadata.EncryptedVolumeKey.size(), method);
    std::fill(masterKey.begin(), masterKey.end(), '\0');
    return volumeKey;
}

OwnUnlock OpenWithPassword(const std::string& path, uint64_t offset, uint64_t size, const BitLockerKey& key,
                           const KeyProgress& progress, std::shared_ptr<platform::UnlockedVolume>* opened, std::string* error) {
    std::string why;
    std::optional<VolumeFacts> facts = ReadVolumeFacts(path, offset, size, &why);
    if (!facts) {
        if (error) *error = why;  // said if libbde cannot read it either
        return OwnUnlock::LeftToLibrary;
    }
    // Settled before the costly stretching. The volume key's real length is unknown until it is
    // unwrapped, so OpenWithMasterKey checks the cipher again with it. This return leaves *error
    // unchanged.
    if (key.How == BitLockerKey::Kind::StartupKey || key.How == BitLockerKey::Kind::None ||
        !BitLockerSectorCipher::Supported(facts->Metadata.EncryptionMethod, 64))
        return OwnUnlock::LeftToLibrary;
    bool stopped = false;
    std::string masterKey = MasterKeyFromPassword(facts->Metadata, key, StretcherWith(progress), &stopped);
    // Must come before the empty test: a stopped stretch also returns no key and would be reported
    // as a wrong password.
    if (stopped) {
        if (error) *error = "stopped";
        return OwnUnlock::Failed;
    }
    if (masterKey.empty()) {
        if (error)
            *error = key.How == BitLockerKey::Kind::RecoveryPassword ? "the recovery password does not open this volume"
                                                                     : "the password does not open this volume";
        return OwnUnlock::WrongKey;
    }
    *opened = OpenWithMasterKey(std::move(*facts), offset, size, std::move(masterKey), {}, &why);
    if (!*opened && error) *error = why;
    return *opened ? OwnUnlock::Opened : OwnUnlock::Failed;
}

std::shared_ptr<platform::UnlockedVolume> OpenClearKeyVolume(const std::string& path, uint64_t offset, uint64_t size,
                                                   std::string* error) {
    std::string why;
    // Captures why by reference, so it passes on the text assigned just before the call.
    auto fail = [&]() -> std::shared_ptr<platform::UnlockedVolume> {
        if (error) *error = why;
        return nullptr;
    };
    std::optional<VolumeFacts> facts = ReadVolumeFacts(path, offset, size, &why);
    if (!facts) return fail();
    const auto& protectors = facts->Metadata.Protectors;
    // The clear key is used directly as the unwrapping key, without stretching, hence the 32 bytes
    // required of it.
    const auto clear = std::find_if(protectors.begin(), protectors.end(), [](const BitLockerProtector& p) {
        return p.Type == kClearKeyProtector && p.ClearKey.size() >= 32 && !p.EncryptedMasterKey.empty();
    });
    if (clear == protectors.end()) return why = "it needs a key: its protection is not suspended", fail();
    std::string masterKey = UnwrapBitLockerKey(clear->ClearKey.data(), clear->EncryptedMasterKey.data(),
                                               clear->EncryptedMasterKey.size(), nullptr);
    if (masterKey.size() < 32) return why = "its clear key does not open its master key: the metadata is damaged", fail();
    // facts is moved away here, so protectors and clear, which point into it, must not be used
    // afterwards.
    std::shared_ptr<platform::UnlockedVolume> volume =
        OpenWithMasterKey(std::move(*facts), offset, size, std::move(masterKey),
                          "protection is suspended: the volume's own clear key opened it, no key was needed", &why);
    return volume ? volume : fail();
}

}  // namespace vantrel::bitlocker
