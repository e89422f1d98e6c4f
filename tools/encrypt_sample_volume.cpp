// encrypt-sample-volume: a test-only writer of BitLocker volumes. It takes
// the metadata of a volume Windows encrypted with AES-XTS (its three
// metadata copies, its first sector, and the volume key its recovery
// password opens) and writes an NTFS volume of the sample maker's under
// them: every sector encrypted with AES-XTS as BitLocker lays it out, the
// volume's first sectors kept encrypted where the metadata says. The result
// opens with the template's recovery password, in libbde as in Vantrel, and
// holds the sample volume's files, whose contents the sample's manifest
// knows: deleted files can be judged after decryption.
//   encrypt-sample-volume TEMPLATE.img RECOVERY-PASSWORD NTFS-VOLUME OUT.img [ENCRYPTED-BYTES]
// The NTFS volume must be no larger than the template, and must hold no data
// where the template keeps its metadata and first sectors (it fails, saying
// so, otherwise). With ENCRYPTED-BYTES, the volume is as Windows leaves it
// while it encrypts a drive: only its first bytes encrypted, the rest in
// clear, its metadata saying so (the state of conversion "encrypting", the
// bytes encrypted so far) with each copy's checksum made again.
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitlocker/bitlocker_metadata.h"
#include "base/little_endian.h"
#include "bitlocker/bitlocker_own_unlock.h"

using namespace vantrel;

namespace {

constexpr uint64_t kRegion = 64 * 1024;
constexpr uint64_t kSector = 512;

int Fail(const std::string& why) {
    std::fprintf(stderr, "encrypt-sample-volume: %s\n", why.c_str());
    return 1;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: encrypt-sample-volume TEMPLATE.img RECOVERY-PASSWORD NTFS-VOLUME OUT.img [ENCRYPTED-BYTES]\n");
        return 2;
    }
    const uint64_t encryptedBytes = argc == 6 ? std::stoull(argv[5]) : 0;
    const std::vector<unsigned char> templ = ReadFile(argv[1]);
    std::vector<unsigned char> ntfs = ReadFile(argv[3]);
    if (templ.size() < kRegion || ntfs.size() > templ.size()) return Fail("the NTFS volume is larger than the template");
    const std::vector<uint64_t> offsets = bitlocker::BitLockerMetadataOffsets(templ.data(), templ.size());
    if (offsets.size() != 3) return Fail("the template is no BitLocker volume");
    std::optional<bitlocker::BitLockerMetadata> metadata;
    for (uint64_t at : offsets)
        if (at + kRegion <= templ.size() && (metadata = bitlocker::ParseBitLockerMetadata(templ.data() + at, kRegion))) break;
    if (!metadata) return Fail("the template's metadata cannot be read");
    bitlocker::BitLockerKey key;
    key.How = bitlocker::BitLockerKey::Kind::RecoveryPassword;
    key.Secret = platform::SecretText(argv[2]);
    uint16_t method = 0;
    const std::string volumeKey = bitlocker::BitLockerVolumeKey(argv[1], 0, templ.size(), key, &method);
    if (volumeKey.size() < 32 || method != 0x8004) return Fail("the recovery password does not give an AES-XTS 128 key");
    const uint64_t headerBytes = metadata->VolumeHeaderBytes ? metadata->VolumeHeaderBytes
                                                              : uint64_t{metadata->VolumeHeaderSectors} * kSector;
    // What BitLocker keeps for itself must be free in the NTFS volume.
    auto kept = [&](uint64_t at) {
        for (uint64_t region : offsets)
            if (at >= region && at < region + kRegion) return true;
        return at >= metadata->VolumeHeaderOffset && at < metadata->VolumeHeaderOffset + headerBytes;
    };
    ntfs.resize(templ.size(), 0);
    for (uint64_t at = 0; at < ntfs.size(); at += kSector)
        if (kept(at))
            for (uint64_t i = 0; i < kSector; ++i)
                if (ntfs[at + i] != 0) return Fail("the NTFS volume holds data where BitLocker keeps its own");

    std::vector<unsigned char> out(templ.size(), 0);
    EVP_CIPHER_CTX* xts = EVP_CIPHER_CTX_new();
    auto encrypt = [&](uint64_t from, uint64_t to) {  // the sector at from, written at to, tweaked by its place there
        unsigned char tweak[16] = {};
        const uint64_t number = to / kSector;
        for (int i = 0; i < 8; ++i) tweak[i] = static_cast<unsigned char>(number >> (8 * i));
        int length = 0;
        return EVP_EncryptInit_ex(xts, EVP_aes_128_xts(), nullptr, reinterpret_cast<const unsigned char*>(volumeKey.data()),
                                  tweak) == 1 &&
               EVP_EncryptUpdate(xts, out.data() + to, &length, ntfs.data() + from, static_cast<int>(kSector)) == 1;
    };
    for (uint64_t at = 0; at < ntfs.size(); at += kSector) {
        if (kept(at)) continue;
        const bool header = at < headerBytes;  // the first sectors are kept encrypted elsewhere
        if (encryptedBytes != 0 && !header && at >= encryptedBytes) {
            std::copy(ntfs.begin() + static_cast<std::ptrdiff_t>(at), ntfs.begin() + static_cast<std::ptrdiff_t>(at + kSector),
                      out.begin() + static_cast<std::ptrdiff_t>(at));
            continue;
        }
        if (!encrypt(at, header ? metadata->VolumeHeaderOffset + at : at)) return Fail("AES-XTS failed");
    }
    EVP_CIPHER_CTX_free(xts);
    // The template's first sector in the first sectors' place, and its metadata copies.
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(headerBytes), 0);
    std::copy(templ.begin(), templ.begin() + kSector, out.begin());
    for (uint64_t region : offsets) {
        std::copy(templ.begin() + static_cast<std::ptrdiff_t>(region), templ.begin() + static_cast<std::ptrdiff_t>(region + kRegion),
                  out.begin() + static_cast<std::ptrdiff_t>(region));
        if (encryptedBytes == 0) continue;
        // The block header: encrypting, to be encrypted, so many bytes done; then its checksum.
        unsigned char* block = out.data() + region;
        for (int i = 0; i < 2; ++i) block[12 + i] = static_cast<unsigned char>(bitlocker::kConverting >> (8 * i));
        for (int i = 0; i < 2; ++i) block[14 + i] = static_cast<unsigned char>(bitlocker::kEncrypted >> (8 * i));
        for (int i = 0; i < 8; ++i) block[16 + i] = static_cast<unsigned char>(encryptedBytes >> (8 * i));
        const uint64_t validation = (64 + uint64_t{ReadU32(block + 64)} + 15) / 16 * 16;
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, block, static_cast<uInt>(validation)));
        for (int i = 0; i < 4; ++i) block[validation + 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    }
    std::ofstream(argv[4], std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return 0;
}
