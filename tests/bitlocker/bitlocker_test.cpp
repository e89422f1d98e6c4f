// BitLocker volumes made by Windows (tests/data, from cryptsetup's
// test suite), read by their metadata and unlocked through libbde with the
// keys their keys.conf names; and the recovery password's own check.
#include <gtest/gtest.h>
#include <libbde.h>

#include <fstream>
#include <map>
#include <sstream>

#include "bitlocker/bitlocker_metadata.h"
#include "bitlocker/bitlocker_reading.h"
#include "bitlocker/recovery_password.h"
#include "base/little_endian.h"
#include "bitlocker/bitlocker_own_unlock.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

TEST(RecoveryPassword, TypedWithOrWithoutDashesAndEachGroupChecked) {
    const std::string good = "235818-357951-253979-013365-241120-245575-342914-591910";
    std::string error;
    for (const char* typed : {"235818-357951-253979-013365-241120-245575-342914-591910",
                              "235818357951253979013365241120245575342914591910",
                              "235818 357951 253979 013365 241120 245575 342914 591910"}) {
        const auto checked = bitlocker::CheckRecoveryPassword(typed, &error);
        ASSERT_TRUE(checked) << typed;
        EXPECT_EQ(checked->View(), good);
    }
    const std::pair<const char*, const char*> bad[] = {
        {"235818-357951-253979-013365-241120-245575-342914-591911", "group 8"},  // not a multiple of 11
        {"720907-357951-253979-013365-241120-245575-342914-591910", "group 1"},  // 11 x 65537: too large
        {"235818-357951", "has 48 digits"},
        {"235818-357951-253979-013365-241120-245575-342914-59191x", "digits only"},
    };
    for (const auto& [typed, why] : bad) {
        EXPECT_FALSE(bitlocker::CheckRecoveryPassword(typed, &error)) << typed;
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_EQ(error.find("591911"), std::string::npos) << error;  // what was typed is never repeated
        EXPECT_EQ(error.find("720907"), std::string::npos) << error;
        EXPECT_FALSE(bitlocker::RecoveryPasswordKey(typed)) << typed;
    }
    // Each group divided by 11, little-endian: 235818 / 11 = 21438 = 0x53BE, ..., 591910 / 11 = 53810 = 0xD232.
    const auto key = bitlocker::RecoveryPasswordKey("235818357951253979013365241120245575342914591910");
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0xBE);
    EXPECT_EQ((*key)[1], 0x53);
    EXPECT_EQ((*key)[14], 0x32);
    EXPECT_EQ((*key)[15], 0xD2);
}

// The sample's deleted files found under folder (a file of a deleted folder
// lies elsewhere), each checked against the hash it was written with; answers
// how many were found.
size_t DeletedFilesRestoredAsWritten(const std::string& manifest, const std::string& folder) {
    size_t deleted = 0;
    for (const test::ManifestEntry& e : test::ReadManifest(manifest)) {
        if (!e.deleted || e.kind == "dir") continue;
        const std::string file = folder + "/" + e.path;
        if (!std::filesystem::exists(file)) continue;
        ++deleted;
        EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(file)), e.fnv) << e.path;
    }
    return deleted;
}

class BitLockerVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(VANTREL_BITLOCKER_IMAGES)) << VANTREL_BITLOCKER_IMAGES;
        const std::string unpack = "tar -xJf '" + std::string(VANTREL_BITLOCKER_IMAGES) + "' -C '" + dir_.Path().string() + "'";
        ASSERT_EQ(std::system(unpack.c_str()), 0);
        std::ifstream conf(Path("keys.conf"));
        std::string line, section;
        while (std::getline(conf, line)) {
            if (line.size() > 2 && line[0] == '[') section = line.substr(1, line.size() - 2);
            else if (const size_t eq = line.find('='); eq != std::string::npos && !section.empty())
                keys_[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
        ASSERT_EQ(keys_.size(), 8u);
    }
    std::string Path(const std::string& name) const { return dir_.File("bitlocker-images/" + name); }
    test::CliRun Cli(const std::string& volume, const std::string& args, const std::string& input = "") {
        std::ofstream(dir_.File("input")) << input << "\n";
        return test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Path(volume + ".img") + "' " + args, dir_,
                            input.empty() ? "/dev/null" : dir_.File("input"));
    }
    test::TempDir dir_;
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

// The metadata names each volume's key protectors by the identifiers its keys.conf gives.
TEST_F(BitLockerVolumes, MetadataNamesTheKeyProtectors) {
    for (const auto& [volume, keys] : keys_) {
        platform::DriveMap drives;
        drives.Assign(0, Path(volume + ".img"));
        SectorAccess disks(std::move(drives));
        const std::optional<bitlocker::BitLockerMetadata> metadata = bitlocker::ReadBitLockerMetadata(disks, "0", 0);
        ASSERT_TRUE(metadata) << volume;
        std::map<uint16_t, std::string> byType;
        for (const bitlocker::BitLockerProtector& p : metadata->Protectors) byType[p.Type] = p.Identifier;
        EXPECT_EQ(byType[0x0800], keys.at("RP_VMK_GUID")) << volume;
        if (keys.count("PW_VMK_GUID")) {
            EXPECT_EQ(byType[0x2000], keys.at("PW_VMK_GUID")) << volume;
        }
        // Only the smart-card volume has a protector that needs what stays with its own computer or card.
        EXPECT_EQ(metadata->HasProtectorNeedingItsComputer(), volume == "bitlk-aes-xts-128-smart-card") << volume;
        const std::string method = bitlocker::EncryptionMethodName(metadata->EncryptionMethod);
        EXPECT_EQ(method.rfind(keys.at("CIPHER").find("xts") != std::string::npos ? "AES-XTS 128" : "AES-CBC 128", 0), 0u)
            << volume << ": " << method;
    }
}

// Every NTFS volume opens with its recovery password and with its password,
// and its clear volume is scanned as any other: the MFT from the boot sector.
TEST_F(BitLockerVolumes, EachVolumeOpensWithItsKeys) {
    for (const char* volume : {"bitlk-aes-cbc-128", "bitlk-aes-cbc-elephant-128", "bitlk-aes-xts-128",
                               "bitlk-aes-xts-128-4k", "bitlk-aes-xts-128-startup-key"}) {
        const test::CliRun byRecovery =
            Cli(volume, "--recovery-password '" + keys_[volume]["RP"] + "' scan 2 --all-files --quiet");
        EXPECT_EQ(byRecovery.exitCode, 0) << volume << ": " << byRecovery.err;
        EXPECT_NE(byRecovery.err.find("MFT from the boot sector"), std::string::npos) << volume << ": " << byRecovery.err;
        const test::CliRun byPrompt = Cli(volume, "--recovery-password-prompt drives", keys_[volume]["RP"]);
        EXPECT_EQ(byPrompt.exitCode, 0) << volume << ": " << byPrompt.err;
        EXPECT_NE(byPrompt.err.find("unlocked"), std::string::npos) << volume << ": " << byPrompt.err;
        if (keys_[volume]["PW"].empty()) continue;  // keys.conf names no password for it
        const test::CliRun byPassword = Cli(volume, "--password-prompt scan 2 --all-files --quiet", keys_[volume]["PW"]);
        EXPECT_EQ(byPassword.exitCode, 0) << volume << ": " << byPassword.err;
        EXPECT_NE(byPassword.err.find("MFT from the boot sector"), std::string::npos) << volume;
    }
    const test::CliRun startup = Cli("bitlk-aes-xts-128-startup-key",
                                     "--startup-key '" + Path("4381F759-C4F8-4DE0-BB61-FC33A831BDA5.BEK") + "' scan 2 --quiet");
    EXPECT_EQ(startup.exitCode, 0) << startup.err;
    EXPECT_NE(startup.err.find("MFT from the boot sector"), std::string::npos);
    const test::CliRun smartCard =
        Cli("bitlk-aes-xts-128-smart-card", "--recovery-password '" + keys_["bitlk-aes-xts-128-smart-card"]["RP"] + "' scan 2 --quiet");
    EXPECT_EQ(smartCard.exitCode, 0) << smartCard.err;
    // To Go keeps FAT inside: unlocked, and said not to be NTFS; its key is not asked for again.
    const test::CliRun toGo = Cli("bitlk-togo-aes-xts-128", "--recovery-password '" + keys_["bitlk-togo-aes-xts-128"]["RP"] + "' drives");
    EXPECT_EQ(toGo.exitCode, 0) << toGo.err;
    EXPECT_NE(toGo.err.find("the unlocked volume holds no NTFS file system"), std::string::npos) << toGo.err;
    EXPECT_NE(toGo.err.find("Partition 1: unlocked; its clear volume holds no NTFS file system."), std::string::npos) << toGo.err;
    EXPECT_EQ(toGo.err.find("give its key"), std::string::npos) << toGo.err;
    // An unlocked partition's number scans its clear volume, and the list says it is unlocked.
    const std::string xts = "bitlk-aes-xts-128", key = "--recovery-password '" + keys_[xts]["RP"] + "' ";
    const test::CliRun listed = Cli(xts, key + "drives");
    EXPECT_NE(listed.err.find("Partition 1: unlocked: its clear volume is partition 2"), std::string::npos) << listed.err;
    EXPECT_EQ(listed.err.find("give its key"), std::string::npos) << listed.err;
    const test::CliRun throughItsNumber = Cli(xts, key + "scan 1 --all-files --quiet");
    EXPECT_EQ(throughItsNumber.exitCode, 0) << throughItsNumber.err;
    EXPECT_NE(throughItsNumber.err.find("MFT from the boot sector"), std::string::npos) << throughItsNumber.err;
}

// A volume whose protection is suspended opens without a key (libbde does
// not open it, not even with its password): its first sector decrypts to the
// NTFS boot sector with the serial number keys.conf gives, and the metadata
// and the place where the first sectors are kept read as zeros.
TEST_F(BitLockerVolumes, ClearKeyVolumeOpensWithoutAKey) {
    const std::string volume = "bitlk-clearkey-aes-cbc-128";
    const test::CliRun drives = Cli(volume, "drives");
    EXPECT_EQ(drives.exitCode, 0) << drives.err;
    EXPECT_NE(drives.err.find("protection is suspended"), std::string::npos) << drives.err;
    EXPECT_NE(drives.out.find("NTFS"), std::string::npos) << drives.out;
    EXPECT_EQ(drives.err.find("give its key"), std::string::npos) << drives.err;
    const test::CliRun byPassword = Cli(volume, "--password-prompt drives", keys_[volume]["PW"]);
    EXPECT_EQ(byPassword.exitCode, 0) << byPassword.err;

    std::string why;
    const uint64_t size = std::filesystem::file_size(Path(volume + ".img"));
    auto opened = bitlocker::OpenClearKeyVolume(Path(volume + ".img"), 0, size, &why);
    ASSERT_TRUE(opened) << why;
    auto device = opened->Device();
    std::vector<unsigned char> sector(512);
    size_t got = 0;
    ASSERT_TRUE(device->ReadAt(0, sector.data(), sector.size(), &got));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sector.data()) + 3, 8), "NTFS    ");
    char serial[17];
    std::snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(ReadU64(sector.data() + 0x48)));
    EXPECT_EQ(serial, keys_[volume]["UUID"]);
    for (uint64_t hidden : {0x2195000ull, 0x21a5000ull}) {  // the first metadata copy; the kept first sectors
        ASSERT_TRUE(device->ReadAt(hidden, sector.data(), sector.size(), &got));
        EXPECT_TRUE(std::all_of(sector.begin(), sector.end(), [](unsigned char b) { return b == 0; })) << hidden;
    }
    EXPECT_FALSE(device->WriteAt(0, sector.data(), sector.size()));

    // The clear key damaged in every copy of the metadata: said, not opened.
    std::filesystem::copy_file(Path(volume + ".img"), dir_.File("damaged.img"));
    platform::DriveMap map;
    map.Assign(0, dir_.File("damaged.img"));
    SectorAccess disks(std::move(map));
    const std::optional<bitlocker::BitLockerMetadata> metadata = bitlocker::ReadBitLockerMetadata(disks, "0", 0);
    ASSERT_TRUE(metadata);
    std::fstream image(dir_.File("damaged.img"), std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> block(65536);
    for (uint64_t at : metadata->MetadataOffsets) {
        image.seekg(static_cast<std::streamoff>(at));
        image.read(block.data(), static_cast<std::streamsize>(block.size()));
        for (const bitlocker::BitLockerProtector& p : metadata->Protectors)
            if (p.Type == bitlocker::kClearKeyProtector) {
                const std::string key(p.ClearKey.begin(), p.ClearKey.end());
                const size_t found = std::string(block.begin(), block.end()).find(key);
                ASSERT_NE(found, std::string::npos);
                block[found] = static_cast<char>(block[found] ^ 0x5A);
            }
        image.seekp(static_cast<std::streamoff>(at));
        image.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    image.close();
    EXPECT_FALSE(bitlocker::OpenClearKeyVolume(dir_.File("damaged.img"), 0, size, &why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
}

// The project's own reading (its key stretching, with progress, and its
// ciphers) gives the very bytes libbde gives, on every volume it reads:
// AES-CBC and AES-XTS, 512- and 4096-byte sectors, from the password and
// from the recovery password.
TEST_F(BitLockerVolumes, OwnReadingGivesWhatLibbdeGives) {
    for (const char* volume : {"bitlk-aes-cbc-128", "bitlk-aes-xts-128", "bitlk-aes-xts-128-4k"}) {
        const std::string image = Path(std::string(volume) + ".img");
        const uint64_t size = std::filesystem::file_size(image);
        for (const auto kind : {bitlocker::BitLockerKey::Kind::RecoveryPassword, bitlocker::BitLockerKey::Kind::Password}) {
            bitlocker::BitLockerKey key;
            key.How = kind;
            key.Secret = platform::SecretText(keys_[volume][kind == bitlocker::BitLockerKey::Kind::Password ? "PW" : "RP"]);
            std::vector<int> heard;
            std::shared_ptr<platform::UnlockedVolume> own;
            std::string why;
            ASSERT_EQ(bitlocker::OpenWithPassword(image, 0, size, key, [&](int percent) { return heard.push_back(percent), true; },
                                                 &own, &why),
                      bitlocker::OwnUnlock::Opened)
                << volume << ": " << why;
            EXPECT_EQ(heard.front(), 0);
            EXPECT_EQ(heard.back(), 100);
            EXPECT_GT(heard.size(), 30u);
            EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));

            libbde_volume_t* bde = nullptr;
            ASSERT_EQ(libbde_volume_initialize(&bde, nullptr), 1);
            const auto* secret = reinterpret_cast<const uint8_t*>(key.Secret.c_str());
            ASSERT_EQ(kind == bitlocker::BitLockerKey::Kind::Password
                          ? libbde_volume_set_utf8_password(bde, secret, key.Secret.size(), nullptr)
                          : libbde_volume_set_utf8_recovery_password(bde, secret, key.Secret.size(), nullptr),
                      1);
            ASSERT_EQ(libbde_volume_open(bde, image.c_str(), LIBBDE_OPEN_READ, nullptr), 1) << volume;
            std::unique_ptr<platform::BlockDevice> device = own->Device();
            std::vector<unsigned char> ours(1 << 20), theirs(1 << 20);
            size_t differing = 0;
            for (uint64_t at = 0; at + ours.size() <= size; at += ours.size()) {
                size_t got = 0;
                ASSERT_TRUE(device->ReadAt(at, ours.data(), ours.size(), &got));
                ASSERT_EQ(libbde_volume_read_buffer_at_offset(bde, theirs.data(), theirs.size(), static_cast<off64_t>(at), nullptr),
                          static_cast<ssize_t>(theirs.size()));
                differing += ours != theirs;
            }
            EXPECT_EQ(differing, 0u) << volume << ": MiB that differ";
            // The clear boot sector is NTFS's, and the MFT records the image kept pass their update sequence check.
            std::vector<unsigned char> boot(512);
            size_t got = 0;
            ASSERT_TRUE(device->ReadAt(0, boot.data(), boot.size(), &got));
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(boot.data()) + 3, 8), "NTFS    ") << volume;
            const uint64_t cluster = uint64_t{ReadU16(boot.data() + 11)} * boot[13];
            std::vector<unsigned char> records(4 * 1024);
            ASSERT_TRUE(device->ReadAt(ReadU64(boot.data() + 0x30) * cluster, records.data(), records.size(), &got));
            const uint32_t sectorBytes = ReadU16(boot.data() + 11);
            size_t kept = 0;  // the image keeps some records of the MFT's first ones, the rest decrypt to noise
            for (size_t r = 0; r < 4; ++r) {
                const unsigned char* record = records.data() + r * 1024;
                if (std::string(reinterpret_cast<const char*>(record), 4) != "FILE") continue;
                ++kept;
                const uint16_t usa = ReadU16(record + 4), entries = ReadU16(record + 6), usn = ReadU16(record + usa);
                for (uint16_t i = 1; i < entries && i * 512u <= 1024u; ++i)
                    EXPECT_EQ(ReadU16(record + i * 512 - 2), usn) << volume << " record " << r << " sector " << i;
                EXPECT_GE(sectorBytes, 512u);
            }
            EXPECT_GE(kept, 1u) << volume;
            libbde_volume_close(bde, nullptr);
            libbde_volume_free(&bde, nullptr);
        }
    }
    // The wrong password is said at once after its stretching; the Elephant diffuser is left to libbde.
    bitlocker::BitLockerKey wrong;
    wrong.How = bitlocker::BitLockerKey::Kind::Password;
    wrong.Secret = platform::SecretText("not it");
    std::shared_ptr<platform::UnlockedVolume> none;
    std::string why;
    const std::string xts = Path("bitlk-aes-xts-128.img");
    EXPECT_EQ(bitlocker::OpenWithPassword(xts, 0, std::filesystem::file_size(xts), wrong, {}, &none, &why),
              bitlocker::OwnUnlock::WrongKey);
    EXPECT_EQ(why, "the password does not open this volume");
    const std::string elephant = Path("bitlk-aes-cbc-elephant-128.img");
    EXPECT_EQ(bitlocker::OpenWithPassword(elephant, 0, std::filesystem::file_size(elephant), wrong, {}, &none, &why),
              bitlocker::OwnUnlock::LeftToLibrary);
}

#ifdef VANTREL_ENCRYPT_TOOL
// The sample maker's volume encrypted under the AES-XTS volume's metadata and
// keys (the test-only writer): libbde opens it and reads the sample's very
// bytes, and every deleted file comes back whole through the decryption.
TEST_F(BitLockerVolumes, DeletedFilesComeBackThroughDecryption) {
    const std::string sample = dir_.File("sample.img"), encrypted = dir_.File("encrypted.img");
    const std::string recovery = keys_["bitlk-aes-xts-128"]["RP"];
    ASSERT_EQ(std::system(("'" + std::string(VANTREL_SAMPLE_MAKER) + "' --out '" + sample +
                           "' --size-mib 100 --files 60 --deleted 20 --keep-partition --seed 41 --quiet").c_str()), 0);
    ASSERT_EQ(std::system(("'" + std::string(VANTREL_ENCRYPT_TOOL) + "' '" + Path("bitlk-aes-xts-128.img") + "' '" + recovery +
                           "' '" + sample + ".partition' '" + encrypted + "'").c_str()), 0);

    libbde_volume_t* bde = nullptr;
    ASSERT_EQ(libbde_volume_initialize(&bde, nullptr), 1);
    ASSERT_EQ(libbde_volume_set_utf8_recovery_password(bde, reinterpret_cast<const uint8_t*>(recovery.data()), recovery.size(), nullptr), 1);
    ASSERT_EQ(libbde_volume_open(bde, encrypted.c_str(), LIBBDE_OPEN_READ, nullptr), 1);
    const std::vector<unsigned char> clear = test::ReadWholeFile(sample + ".partition");
    std::vector<unsigned char> read(1 << 20);
    size_t differing = 0;
    for (size_t at = 0; at + read.size() <= clear.size(); at += read.size()) {
        ASSERT_EQ(libbde_volume_read_buffer_at_offset(bde, read.data(), read.size(), static_cast<off64_t>(at), nullptr),
                  static_cast<ssize_t>(read.size()));
        differing += !std::equal(read.begin(), read.end(), clear.begin() + static_cast<std::ptrdiff_t>(at));
    }
    EXPECT_EQ(differing, 0u) << "MiB that differ from the sample volume";
    libbde_volume_close(bde, nullptr);
    libbde_volume_free(&bde, nullptr);

    std::filesystem::rename(encrypted, dir_.File("encrypted"));
    const test::CliRun restored = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + dir_.File("encrypted") + "' --recovery-password '" +
                                                                     recovery + "' restore 2 --deleted-only --quiet --to '" +
                                                                     dir_.File("out") + "'", dir_);
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_GE(DeletedFilesRestoredAsWritten(sample + ".manifest.tsv", dir_.File("out/1")), 15u);
}

// A volume Windows is still encrypting: its first 64 MiB encrypted, the rest
// in clear, as its metadata says. It is said to be so, libbde reads the
// sample's very bytes from it as Vantrel does, and every deleted file comes
// back whole, those in the clear part as those in the encrypted one.
TEST_F(BitLockerVolumes, AVolumeBeingEncryptedIsSaidSoAndReadWhereItIsClear) {
    const std::string sample = dir_.File("sample.img"), converting = dir_.File("converting.img");
    const std::string recovery = keys_["bitlk-aes-xts-128"]["RP"];
    constexpr uint64_t kEncrypted = uint64_t{64} << 20;
    ASSERT_EQ(std::system(("'" + std::string(VANTREL_SAMPLE_MAKER) + "' --out '" + sample +
                           "' --size-mib 100 --files 60 --deleted 20 --keep-partition --seed 43 --quiet").c_str()), 0);
    ASSERT_EQ(std::system(("'" + std::string(VANTREL_ENCRYPT_TOOL) + "' '" + Path("bitlk-aes-xts-128.img") + "' '" + recovery +
                           "' '" + sample + ".partition' '" + converting + "' " + std::to_string(kEncrypted)).c_str()), 0);
    const std::vector<unsigned char> clear = test::ReadWholeFile(sample + ".partition");
    const std::vector<unsigned char> stored = test::ReadWholeFile(converting);
    ASSERT_GT(clear.size(), kEncrypted + (1 << 20));
    // What lies past the encrypted part is the volume's own bytes, as they are.
    EXPECT_TRUE(std::equal(clear.begin() + kEncrypted, clear.begin() + kEncrypted + (1 << 20), stored.begin() + kEncrypted));

    platform::DriveMap drives;
    drives.Assign(0, converting);
    SectorAccess disks(std::move(drives));
    const std::optional<bitlocker::BitLockerMetadata> metadata = bitlocker::ReadBitLockerMetadata(disks, "0", 0);
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->PartlyConverted());
    EXPECT_EQ(metadata->EncryptedBytes, kEncrypted);
    EXPECT_EQ(bitlocker::MetadataSummary(*metadata, stored.size()),
              "AES-XTS 128; key protectors: password, recovery password; being encrypted: 64 % encrypted, the rest in clear");

    for (const bool ours : {true, false}) {
        std::vector<unsigned char> read(1 << 20);
        size_t differing = 0;
        std::shared_ptr<platform::UnlockedVolume> own;
        libbde_volume_t* bde = nullptr;
        if (ours) {
            bitlocker::BitLockerKey key;
            key.How = bitlocker::BitLockerKey::Kind::RecoveryPassword;
            key.Secret = platform::SecretText(recovery);
            std::string why;
            ASSERT_EQ(bitlocker::OpenWithPassword(converting, 0, stored.size(), key, {}, &own, &why), bitlocker::OwnUnlock::Opened)
                << why;
        } else {
            ASSERT_EQ(libbde_volume_initialize(&bde, nullptr), 1);
            ASSERT_EQ(libbde_volume_set_utf8_recovery_password(bde, reinterpret_cast<const uint8_t*>(recovery.data()),
                                                              recovery.size(), nullptr),
                      1);
            ASSERT_EQ(libbde_volume_open(bde, converting.c_str(), LIBBDE_OPEN_READ, nullptr), 1);
        }
        std::unique_ptr<platform::BlockDevice> device = own ? own->Device() : nullptr;
        for (size_t at = 0; at + read.size() <= clear.size(); at += read.size()) {
            size_t got = read.size();
            if (device) {
                ASSERT_TRUE(device->ReadAt(at, read.data(), read.size(), &got));
            } else {
                // libbde counts a volume being converted a sector short: its last is not read.
                const ssize_t n =
                    libbde_volume_read_buffer_at_offset(bde, read.data(), read.size(), static_cast<off64_t>(at), nullptr);
                ASSERT_TRUE(n == static_cast<ssize_t>(read.size()) || (n > 0 && at + read.size() == clear.size())) << n;
                got = static_cast<size_t>(n);
            }
            differing += !std::equal(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(got),
                                     clear.begin() + static_cast<std::ptrdiff_t>(at));
        }
        EXPECT_EQ(differing, 0u) << (ours ? "Vantrel" : "libbde") << ": MiB that differ from the sample volume";
        if (bde) {
            libbde_volume_close(bde, nullptr);
            libbde_volume_free(&bde, nullptr);
        }
    }

    std::filesystem::rename(converting, dir_.File("converting"));
    const test::CliRun listed = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + dir_.File("converting") + "' drives", dir_);
    EXPECT_NE(listed.err.find("being encrypted: 64 % encrypted, the rest in clear"), std::string::npos) << listed.err;
    const test::CliRun restored = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + dir_.File("converting") + "' --recovery-password '" +
                                                                     recovery + "' restore 1 --deleted-only --quiet --to '" +
                                                                     dir_.File("out") + "'", dir_);
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_GE(DeletedFilesRestoredAsWritten(sample + ".manifest.tsv", dir_.File("out/1")), 15u);
}
#endif

// A wrong key, a mistyped group, a foreign or cut startup key: one clear line and exit code 2.
TEST_F(BitLockerVolumes, WhatCannotOpenAVolumeIsSaidInOneLine) {
    std::ofstream(dir_.File("cut.BEK")) << "not a key";
    const std::string xts = "bitlk-aes-xts-128";
    const struct {
        std::string args, input, said;
    } cases[] = {
        {"--password-prompt drives", "wrong", "the password does not open this volume"},
        {"--recovery-password '" + keys_["bitlk-aes-cbc-128"]["RP"] + "' drives", "", "the recovery password does not open"},
        {"--recovery-password 235818-357951-253979-013365-241120-245575-342914-591911 drives", "", "group 8"},
        {"--startup-key '" + Path("4381F759-C4F8-4DE0-BB61-FC33A831BDA5.BEK") + "' drives", "", "does not open this volume"},
        {"--startup-key '" + dir_.File("cut.BEK") + "' drives", "", "startup key"},
    };
    for (const auto& c : cases) {
        const test::CliRun run = Cli(xts, c.args, c.input);
        EXPECT_EQ(run.exitCode, 2) << c.args << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    }
    // The first copy of the metadata damaged where it still parses (a byte of
    // its volume key's value): its checksum fails, and the next copy opens it.
    std::filesystem::copy_file(Path(xts + ".img"), Path("first-damaged.img"));
    {
        std::fstream image(Path("first-damaged.img"), std::ios::in | std::ios::out | std::ios::binary);
        image.seekg(0x2195000 + 64 + 700);
        char byte = 0;
        image.read(&byte, 1);
        image.seekp(0x2195000 + 64 + 700);
        byte = static_cast<char>(byte ^ 0x5A);
        image.write(&byte, 1);
    }
    const test::CliRun firstDamaged = Cli("first-damaged", "--recovery-password '" + keys_[xts]["RP"] + "' scan 2 --quiet");
    EXPECT_EQ(firstDamaged.exitCode, 0) << firstDamaged.err;
    EXPECT_NE(firstDamaged.err.find("MFT from the boot sector"), std::string::npos) << firstDamaged.err;
    // Every copy of the metadata damaged: said so, whatever the key.
    std::filesystem::copy_file(Path(xts + ".img"), Path("damaged.img"));
    {
        std::fstream image(Path("damaged.img"), std::ios::in | std::ios::out | std::ios::binary);
        for (uint64_t at : {0x2195000ull, 0x2c1d000ull, 0x373a000ull}) {  // its three copies
            image.seekp(static_cast<std::streamoff>(at + 64));
            image.write(std::string(48, '\xff').data(), 48);  // the metadata header
        }
    }
    const test::CliRun damaged = Cli("damaged", "--recovery-password '" + keys_[xts]["RP"] + "' drives");
    EXPECT_EQ(damaged.exitCode, 2) << damaged.err;
    EXPECT_NE(damaged.err.find("metadata cannot be read: every copy of it is damaged"), std::string::npos) << damaged.err;
    const test::CliRun smartCard = Cli("bitlk-aes-xts-128-smart-card", "--password-prompt drives", "anaconda");
    EXPECT_EQ(smartCard.exitCode, 2);
    EXPECT_NE(smartCard.err.find("give its recovery password"), std::string::npos) << smartCard.err;
}

}  // namespace
}  // namespace vantrel
