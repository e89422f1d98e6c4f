// The disk being examined stays untouched: a whole scan and restore work on
// an image that not even root can write to (immutable) and on a read-only
// loop device, and a restore folder on the partition being scanned is refused.
// These tests need root and loop devices; without them they are skipped.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "restore/restore_destination.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReadOnlySourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root";
    }
    void TearDown() override {
        for (const auto& device : loops_) Shell("losetup -d " + device + " 2>/dev/null");
        if (!mounted_.empty()) Shell("umount '" + mounted_ + "' 2>/dev/null");
        for (const auto& device : lateLoops_) Shell("losetup -d " + device + " 2>/dev/null");
        if (!immutable_.empty()) Shell("chattr -i '" + immutable_ + "'");
    }

    // Runs vantrel-cli; answers its exit code and puts its output in out.
    int Cli(const std::string& args, std::string* out = nullptr) {
        std::string file = dir_.File("out");
        int code = Shell("XDG_CONFIG_HOME='" + dir_.File("config") + "' '" VANTREL_CLI_PATH "' " + args + " >'" + file +
                         "' 2>&1 </dev/null");
        if (out) {
            auto bytes = test::ReadWholeFile(file);
            out->assign(bytes.begin(), bytes.end());
        }
        return code;
    }
    std::string Loop(const std::string& options, const std::string& image, std::vector<std::string>& list) {
        std::string name = dir_.File("loop");
        if (Shell("losetup -f --show " + options + " '" + image + "' > '" + name + "' 2>/dev/null") != 0) return {};
        auto bytes = test::ReadWholeFile(name);
        std::string device(bytes.begin(), bytes.end());
        while (!device.empty() && device.back() == '\n') device.pop_back();
        list.push_back(device);
        return device;
    }
    static constexpr uint64_t kPartitionSectors = 6 * 2097152 - 4096;
    std::string MountedPartitionOf(const std::string& image);
    std::string ImmutableCopyOfTheVolume() {
        std::string copy = dir_.File("volume.img");
        if (Shell("cp --sparse=always '" + test::SampleVolumePath() + "' '" + copy + "'") != 0) return {};
        if (Shell("chattr +i '" + copy + "' 2>/dev/null") != 0) return {};
        immutable_ = copy;
        return copy;
    }

    test::TempDir dir_;
    std::vector<std::string> loops_, lateLoops_;
    std::string mounted_, immutable_;
};

TEST_F(ReadOnlySourceTest, ScanAndRestoreOnAnImageNobodyCanWrite) {
    std::string image = ImmutableCopyOfTheVolume();
    if (image.empty()) GTEST_SKIP() << "chattr +i is not available here";
    ASSERT_NE(Shell("sh -c 'echo x >> \"" + image + "\"' 2>/dev/null"), 0);  // truly unwritable
    std::string listed;
    ASSERT_EQ(Cli("--drive '0=" + image + "' scan 1 --deleted-only --quiet", &listed), 0) << listed;
    EXPECT_GT(std::count(listed.begin(), listed.end(), '\n'), 300);
    std::string restored;
    ASSERT_EQ(Cli("--drive '0=" + image + "' restore 1 --deleted-only --quiet --to '" + dir_.File("r") + "'", &restored), 0)
        << restored;
    EXPECT_NE(restored.find("file(s) restored!"), std::string::npos);

    std::string device = Loop("-r", image, loops_);
    if (device.empty()) GTEST_SKIP() << "no loop device";
    std::string viaLoop;
    ASSERT_EQ(Cli("--drive 0=" + device + " scan 1 --deleted-only --quiet", &viaLoop), 0) << viaLoop;
    EXPECT_EQ(viaLoop, listed);
}

// A disk image with one partition of the NTFS type at sector 2048, but
// formatted ext4 (a damaged NTFS partition, as the drive list takes it) and
// mounted through a loop device at the partition's offset. Answers the
// mount point, empty when that cannot be done here.
std::string ReadOnlySourceTest::MountedPartitionOf(const std::string& image) {
    {
        test::SparseImage disk(image, 6ull << 30);
        std::vector<unsigned char> mbr(512, 0);
        uint32_t start = 2048, count = 6 * 2097152 - 4096;
        mbr[446 + 4] = 0x07;
        for (int i = 0; i < 4; ++i) mbr[446 + 8 + i] = start >> (8 * i), mbr[446 + 12 + i] = count >> (8 * i);
        disk.Write(0, mbr.data(), 512);
    }
    std::string partition = Loop("-o 1048576 --sizelimit " + std::to_string(kPartitionSectors * 512), image, lateLoops_);
    if (partition.empty()) return {};
    std::string mountPoint = dir_.File("mnt");
    std::filesystem::create_directories(mountPoint);
    if (Shell("mkfs.ext4 -q -F " + partition + " >/dev/null 2>&1") != 0 ||
        Shell("mount " + partition + " '" + mountPoint + "' 2>/dev/null") != 0)
        return {};
    mounted_ = mountPoint;
    return mountPoint;
}

TEST_F(ReadOnlySourceTest, RestoreFolderOnTheScannedPartitionIsRefused) {
    std::string image = dir_.File("disk.img");
    std::string mountPoint = MountedPartitionOf(image);
    if (mountPoint.empty()) GTEST_SKIP() << "cannot make or mount a file system on a loop device here";

    std::string out;
    EXPECT_EQ(Cli("--drive '0=" + image + "' restore 1 --quiet --to '" + mountPoint + "/restored'", &out), 2);
    EXPECT_NE(out.find("Select another folder to save restored files!"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(mountPoint + "/restored"));  // not even the folder was made
    std::string whole = Loop("-r", image, loops_);
    if (!whole.empty()) {
        EXPECT_EQ(Cli("--drive 0=" + whole + " restore 1 --quiet --to '" + mountPoint + "/restored'", &out), 2) << out;
    }
    EXPECT_EQ(Cli("--drive '0=" + image + "' restore 1 --quiet --to '" + dir_.File("elsewhere") + "'", &out), 0) << out;
}

// The place of the restore folder is told on the device actually read, however
// the partition is reached: the image file, a loop device over it, a
// device-mapper volume over that, and an unlocked volume lying in it; and a
// partition entry that reaches past what 64 bits hold never wraps around.
TEST_F(ReadOnlySourceTest, RestoreFolderIsPlacedOnTheDeviceActuallyRead) {
    std::string image = dir_.File("disk.img");
    std::string mountPoint = MountedPartitionOf(image);
    if (mountPoint.empty()) GTEST_SKIP() << "cannot make or mount a file system on a loop device here";
    const std::string folder = mountPoint + "/restored";
    struct NoDevice final : platform::UnlockedVolume {
        std::unique_ptr<platform::BlockDevice> Device() override { return nullptr; }
    };
    auto verdict = [&](const std::string& drive, uint64_t first, uint64_t count, uint64_t lyingAt = UINT64_MAX) {
        platform::DriveMap map;
        if (lyingAt == UINT64_MAX) map.Assign(0, drive);
        else map.AssignUnlocked(0, "BitLocker, unlocked", std::make_shared<NoDevice>(), drive, lyingAt);
        SectorAccess disks(std::move(map));
        return CheckRestoreDestination(disks, SelectedPartition{"0", PartitionGeometry{first, count, 512, 4096, 1024}}, folder)
            .Verdict;
    };
    EXPECT_EQ(verdict(image, 2048, kPartitionSectors), DestinationVerdict::OnSource);
    EXPECT_EQ(verdict(image, 2048 + kPartitionSectors, 1000), DestinationVerdict::Elsewhere);  // after it
    EXPECT_EQ(verdict(image, 2048, UINT64_MAX / 256), DestinationVerdict::OnSource);  // the end would wrap
    EXPECT_EQ(verdict(image, uint64_t{1} << 62, uint64_t{1} << 62), DestinationVerdict::Elsewhere);
    // An unlocked volume at the partition's offset, its own partition at its start.
    EXPECT_EQ(verdict(image, 0, kPartitionSectors, 1048576), DestinationVerdict::OnSource);
    EXPECT_EQ(verdict(image, 0, 2048, 1048576 + kPartitionSectors * 512), DestinationVerdict::Elsewhere);
    EXPECT_EQ(verdict(image, 0, 2048, 0), DestinationVerdict::Elsewhere);  // the partition table's sectors only
    EXPECT_EQ(CheckRestoreDestination(SectorAccess(platform::DriveMap()), SelectedPartition{"0", {}}, dir_.File("x")).Verdict,
              DestinationVerdict::Unknown);  // no drive

    const std::string whole = Loop("-r", image, loops_);
    if (whole.empty()) GTEST_SKIP() << "no second loop device";
    EXPECT_EQ(verdict(whole, 2048, kPartitionSectors), DestinationVerdict::OnSource);
    EXPECT_EQ(verdict(whole, 2048 + kPartitionSectors, 1000), DestinationVerdict::Elsewhere);
    // A device-mapper volume over the whole image: where it maps is not told, so all of it counts.
    // (Where the kernel has no device-mapper, this part is left out.)
    const std::string name = "vantrel-test-" + std::to_string(::getpid());
    if (Shell("echo '0 " + std::to_string(12ull << 20) + " linear " + whole + " 0' | dmsetup create " + name +
              " >/dev/null 2>&1") == 0) {
        EXPECT_EQ(verdict("/dev/mapper/" + name, 2048 + kPartitionSectors, 1000), DestinationVerdict::OnSource);
        Shell("dmsetup remove " + name + " >/dev/null 2>&1");
    }
}

// A folder on a file system that does not tell which disk it lies on (FUSE:
// an NTFS volume mounted by ntfs-3g, which could be the very partition being
// read) is refused with the reason, unless the user says to trust it.
TEST_F(ReadOnlySourceTest, RestoreFolderWhosePlaceCannotBeToldNeedsTheUsersWord) {
    const std::string volume = dir_.File("fuse.img"), mountPoint = dir_.File("fuse");
    std::filesystem::create_directories(mountPoint);
    if (Shell("truncate -s 64M '" + volume + "' && PATH=$PATH:/usr/sbin:/sbin mkntfs -q -F -f '" + volume +
              "' >/dev/null 2>&1") != 0 ||
        Shell("ntfs-3g '" + volume + "' '" + mountPoint + "' 2>/dev/null") != 0)
        GTEST_SKIP() << "no FUSE here";
    mounted_ = mountPoint;
    std::string out;
    EXPECT_EQ(Cli("--drive '0=" + test::SampleVolumePath() + "' restore 1 --deleted-only --quiet --to '" + mountPoint +
                      "/restored'",
                  &out),
              2);
    EXPECT_NE(out.find("cannot tell whether"), std::string::npos) << out;
    EXPECT_NE(out.find("FUSE"), std::string::npos) << out;
    EXPECT_NE(out.find("--trust-restore-folder"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(mountPoint + "/restored"));
    EXPECT_NE(Cli("--drive '0=" + test::SampleVolumePath() + "' restore 1 --deleted-only --quiet --max-size 4096 " +
                      "--trust-restore-folder --to '" + mountPoint + "/restored'",
                  &out),
              2)
        << out;
    EXPECT_NE(out.find("file(s) restored!"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(mountPoint + "/restored/0"));
}

}  // namespace
}  // namespace vantrel
