// BitLocker volumes made by Windows (../shared/bitlocker, from cryptsetup's
// test suite), read by their metadata and unlocked through libbde with the
// keys their keys.conf names; and the recovery password's own check.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "disk/bitlocker_metadata.h"
#include "disk/bitlocker_reading.h"
#include "disk/recovery_password.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

// Feeds CheckRecoveryPassword one correct password in three typings, all of which must come back
// in the dashed form, then four wrong ones that must be refused with a message naming the trouble.
TEST(RecoveryPassword, TypedWithOrWithoutDashesAndEachGroupChecked) {
    // Each group is a multiple of 11 whose quotient fits in 16 bits, such as 235818 = 11 x 21438,
    // so the largest group that passes is 11 x 65535 = 720885.
    const std::string good = "235818-357951-253979-013365-241120-245575-342914-591910";
    std::string error;
    EXPECT_EQ(CheckRecoveryPassword(good, &error), good);
    EXPECT_EQ(CheckRecoveryPassword("235818357951253979013365241120245575342914591910", &error), good);
    EXPECT_EQ(CheckRecoveryPassword("235818 357951 253979 013365 241120 245575 342914 591910", &error), good);
    // Each entry breaks one rule and keeps the others, so the message can only come from that
    // rule. 720907 still divides by 11 and fails by its size alone, and the two groups of the
    // short one are good in themselves.
    const std::pair<const char*, const char*> bad[] = {
        {"235818-357951-253979-013365-241120-245575-342914-591911", "group 8"},  // not a multiple of 11
        {"720907-357951-253979-013365-241120-245575-342914-591910", "group 1"},  // 11 x 65537: too large
        {"235818-357951", "has 48 digits"},
        {"235818-357951-253979-013365-241120-245575-342914-59191x", "digits only"},
    };
    // The expected text is only a part of the message, so the wording around it may change without
    // breaking the test.
    for (const auto& [typed, why] : bad) {
        EXPECT_FALSE(CheckRecoveryPassword(typed, &error)) << typed;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

// Unpacks the volumes into a temporary folder of its own for each test, since GoogleTest builds a
// new fixture every time. A test may therefore write files there without disturbing the next one.
class BitLockerVolumes : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so the tests can count on
    // unpacked images and a filled keys_.
    void SetUp() override {
        if (!std::filesystem::exists(VANTREL_BITLOCKER_IMAGES)) GTEST_SKIP() << "no BitLocker volumes beside the repository";
        const std::string unpack = "tar -xJf '" + std::string(VANTREL_BITLOCKER_IMAGES) + "' -C '" + dir_.Path().string() + "'";
        ASSERT_EQ(std::system(unpack.c_str()), 0);
        std::ifstream conf(Path("keys.conf"));
        std::string line, section;
        while (std::getline(conf, line)) {
            // A line such as [bitlk-aes-cbc-128] loses its two brackets and becomes the section
            // for the pairs below it. A pair is split at its first '=', so a value may hold more
            // of them, and pairs before the first section are dropped.
            if (line.size() > 2 && line[0] == '[') section = line.substr(1, line.size() - 2);
            else if (const size_t eq = line.find('='); eq != std::string::npos && !section.empty())
                keys_[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
        // Without this count a keys.conf that was not read would leave keys_ empty, and the loop
        // over it in the metadata test would pass without checking anything.
        ASSERT_EQ(keys_.size(), 8u);
    }
    std::string Path(const std::string& name) const { return dir_.File("bitlocker-images/" + name); }
    // Runs the program with the volume's image as drive 0. The input file is a temporary stream,
    // closed at the end of its statement, so its text is on disk before the program starts; with
    // no input the program gets /dev/null and cannot wait for typing.
    test::CliRun Cli(const std::string& volume, const std::string& args, const std::string& input = "") {
        std::ofstream(dir_.File("input")) << input << "\n";
        return test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + Path(volume + ".img") + "' " + args, dir_,
                            input.empty() ? "/dev/null" : dir_.File("input"));
    }
    test::TempDir dir_;
    // Volume name, then key name, then value. Reading with [] adds an empty string for a missing
    // name, while at() throws, so the tests use [] where a key may be absent.
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

// The metadata names each volume's key protectors by the identifiers its keys.conf gives.
TEST_F(BitLockerVolumes, MetadataNamesTheKeyProtectors) {
    // The drive map is moved into SectorAccess, so each volume needs a new pair of them.
    for (const auto& [volume, keys] : keys_) {
        platform::DriveMap drives;
        drives.Assign(0, Path(volume + ".img"));
        SectorAccess disks(std::move(drives));
        const std::optional<BitLockerMetadata> metadata = ReadBitLockerMetadata(disks, "0", 0);
        ASSERT_TRUE(metadata) << volume;
        // Protectors are looked up by type; if two share a type, the later one stays. A type the
        // metadata lacks gives an empty identifier here, which then fails the comparison with
        // keys.conf.
        std::map<uint16_t, std::string> byType;
        for (const BitLockerProtector& p : metadata->Protectors) byType[p.Type] = p.Identifier;
        EXPECT_EQ(byType[0x0800], keys.at("RP_VMK_GUID")) << volume;
        // Only volumes whose keys.conf section lists a password protector are held to have one;
        // the recovery password's protector is required of them all.
        if (keys.count("PW_VMK_GUID")) EXPECT_EQ(byType[0x2000], keys.at("PW_VMK_GUID")) << volume;
        const std::string method = EncryptionMethodName(metadata->EncryptionMethod);
        // rfind from position 0 tests for a prefix, so text after "128" is allowed, and the CBC
        // volumes with and without elephant in their names pass the same check.
        EXPECT_EQ(method.rfind(keys.at("CIPHER").find("xts") != std::string::npos ? "AES-XTS 128" : "AES-CBC 128", 0), 0u)
            << volume << ": " << method;
    }
}

// Every NTFS volume opens with its recovery password and with its password,
// and its clear volume is scanned as any other: the MFT from the boot sector.
TEST_F(BitLockerVolumes, EachVolumeOpensWithItsKeys) {
    for (const char* volume : {"bitlk-aes-cbc-128", "bitlk-aes-cbc-elephant-128", "bitlk-aes-xts-128",
                               "bitlk-aes-xts-128-4k", "bitlk-aes-xts-128-startup-key"}) {
        // The scan has to unlock the volume first, so this run covers the key, the decryption and
        // the reading of NTFS inside it.
        const test::CliRun byRecovery =
            Cli(volume, "--recovery-password '" + keys_[volume]["RP"] + "' scan 2 --all-files --quiet");
        EXPECT_EQ(byRecovery.exitCode, 0) << volume << ": " << byRecovery.err;
        // Exit code 0 alone would not tell how the MFT was located; this message shows that the
        // decrypted boot sector made sense. It is expected on standard error even with --quiet.
        EXPECT_NE(byRecovery.err.find("MFT from the boot sector"), std::string::npos) << volume << ": " << byRecovery.err;
        // Without this skip Cli would take the empty password for no input and point the prompt at
        // /dev/null.
        if (keys_[volume]["PW"].empty()) continue;  // keys.conf names no password for it
        const test::CliRun byPassword = Cli(volume, "--password-prompt scan 2 --all-files --quiet", keys_[volume]["PW"]);
        EXPECT_EQ(byPassword.exitCode, 0) << volume << ": " << byPassword.err;
        EXPECT_NE(byPassword.err.find("MFT from the boot sector"), std::string::npos) << volume;
    }
    // The startup key file comes from the same archive as the images, so Path finds it beside
    // them.
    const test::CliRun startup = Cli("bitlk-aes-xts-128-startup-key",
                                     "--startup-key '" + Path("4381F759-C4F8-4DE0-BB61-FC33A831BDA5.BEK") + "' scan 2 --quiet");
    EXPECT_EQ(startup.exitCode, 0) << startup.err;
    EXPECT_NE(startup.err.find("MFT from the boot sector"), std::string::npos);
    const test::CliRun smartCard =
        Cli("bitlk-aes-xts-128-smart-card", "--recovery-password '" + keys_["bitlk-aes-xts-128-smart-card"]["RP"] + "' scan 2 --quiet");
    EXPECT_EQ(smartCard.exitCode, 0) << smartCard.err;
    // To Go keeps FAT inside: unlocked, and said not to be NTFS.
    const test::CliRun toGo = Cli("bitlk-togo-aes-xts-128", "--recovery-password '" + keys_["bitlk-togo-aes-xts-128"]["RP"] + "' drives");
    EXPECT_EQ(toGo.exitCode, 0) << toGo.err;
    EXPECT_NE(toGo.err.find("the unlocked volume is not NTFS"), std::string::npos) << toGo.err;
}

// A wrong key, a mistyped group, a foreign or cut startup key: one clear line and exit code 2.
TEST_F(BitLockerVolumes, WhatCannotOpenAVolumeIsSaidInOneLine) {
    // Nine bytes of text under the right extension: a file that can be opened but holds no startup
    // key.
    std::ofstream(dir_.File("cut.BEK")) << "not a key";
    const std::string xts = "bitlk-aes-xts-128";
    // All rows run against the same XTS volume. The recovery password of the CBC volume is well
    // formed and fails only when tried on this one, while the one ending in 591911 must be refused
    // by its group check, so the two messages differ.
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
    }
    // Here the message has to point to another way in, the recovery password, which does open this
    // volume in the test above.
    const test::CliRun smartCard = Cli("bitlk-aes-xts-128-smart-card", "--password-prompt drives", "anaconda");
    EXPECT_EQ(smartCard.exitCode, 2);
    EXPECT_NE(smartCard.err.find("give its recovery password"), std::string::npos) << smartCard.err;
}

}  // namespace
}  // namespace vantrel
