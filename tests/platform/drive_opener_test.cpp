// The drive opener (vantrel-open-drives), the one program that runs as root
// on Linux: it hands back a read-only descriptor of a real block device (a
// loop device over an image) and refuses every other path, and a program run
// as an ordinary user reads the drive through what it was handed. The parts
// with loop devices need root; without it they are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "platform/block_device.h"
#include "platform/drive_handover.h"
#include "platform/drive_opener.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using platform::HandedDrive;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the opener with args, its standard output the given socket end; answers its pid.
pid_t StartOpener(const std::vector<std::string>& args, int socket) {
    const pid_t child = fork();
    if (child == 0) {
        dup2(socket, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(VANTREL_OPENER_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VANTREL_OPENER_PATH, argv.data());
        _exit(127);
    }
    return child;
}

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The opener's answers to args, in order, and its exit code.
std::vector<HandedDrive> AskOpener(const std::vector<std::string>& args, int* exitCode = nullptr) {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t child = StartOpener(args, ends[1]);
    close(ends[1]);
    std::vector<HandedDrive> answers;
    while (std::optional<HandedDrive> answer = platform::ReceiveHandedDrive(ends[0])) answers.push_back(*answer);
    close(ends[0]);
    const int code = WaitFor(child);
    if (exitCode) *exitCode = code;
    return answers;
}

class DriveOpenerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!loop_.empty()) Shell("losetup -d " + loop_ + " 2>/dev/null");
        for (const std::string& path : inDev_) unlink(path.c_str());
    }
    // A loop device over an image whose sectors hold their own numbers; empty without root or loop devices.
    std::string LoopDevice() {
        if (geteuid() != 0) return {};
        const std::string image = (dir_.Path() / "disk.img").string();
        std::ofstream out(image, std::ios::binary);
        for (uint32_t sector = 0; sector < 2048; ++sector) {
            std::string bytes(512, static_cast<char>(sector & 0xFF));
            bytes.replace(0, 4, reinterpret_cast<const char*>(&sector), 4);
            out << bytes;
        }
        out.close();
        const std::string name = (dir_.Path() / "loop").string();
        if (Shell("losetup -f --show '" + image + "' > '" + name + "' 2>/dev/null") != 0) return {};
        std::ifstream in(name);
        std::getline(in, loop_);
        return loop_;
    }
    // A name under /dev/shm (a path under /dev that the test may make).
    std::string InDev(const std::string& name) {
        inDev_.push_back("/dev/shm/vantrel-opener-test-" + std::to_string(getpid()) + "-" + name);
        return inDev_.back();
    }
    test::TempDir dir_;
    std::string loop_;
    std::vector<std::string> inDev_;
};

TEST_F(DriveOpenerTest, RefusesEveryPathThatIsNotABlockDeviceItself) {
    const std::string file = InDev("file");
    std::ofstream(file) << "not a disk";
    const std::string link = InDev("link");
    const std::string target = LoopDevice();
    ASSERT_EQ(symlink(target.empty() ? file.c_str() : target.c_str(), link.c_str()), 0);
    const struct {
        std::string path, why;
    } cases[] = {
        {file, "not a block device"},
        {link, "a symbolic link"},
        {"/dev/vantrel-no-such-device", "no such device"},
        {"/dev/null", "not a block device"},
        {"--help", "not a path under /dev"},
        {"-o/dev/sda", "not a path under /dev"},
        {"/tmp/disk.img", "not a path under /dev"},
        {"/dev/../etc/shadow", "\"..\" part"},
        {"/dev//sda", "empty"},
        {"/dev/sd\na", "control characters"},
        {"", "not a path under /dev"},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) paths.push_back(c.path);
    int code = -1;
    const std::vector<HandedDrive> answers = AskOpener(paths, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(answers.size(), paths.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].Fd, -1) << cases[i].path;
        EXPECT_NE(answers[i].Refusal.find(cases[i].why), std::string::npos) << cases[i].path << ": " << answers[i].Refusal;
    }
}

TEST_F(DriveOpenerTest, AnswersOnlyToASocketAndAtMost64Paths) {
    const std::string out = (dir_.Path() / "out").string();
    EXPECT_EQ(Shell("'" VANTREL_OPENER_PATH "' /dev/null > '" + out + "' 2>/dev/null"), 2);
    int code = -1;
    EXPECT_TRUE(AskOpener(std::vector<std::string>(65, "/dev/null"), &code).empty());
    EXPECT_EQ(code, 2);
}

TEST_F(DriveOpenerTest, HandsABlockDeviceOpenForReadingOnly) {
    const std::string loop = LoopDevice();
    if (loop.empty()) GTEST_SKIP() << "needs root and loop devices";
    const std::vector<HandedDrive> answers = AskOpener({loop, "/dev/null"});
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_GE(answers[0].Fd, 0) << answers[0].Refusal;
    EXPECT_EQ(answers[1].Fd, -1);
    const int fd = answers[0].Fd;
    uint32_t number = 0;
    ASSERT_EQ(pread(fd, &number, 4, 1234 * 512), 4);
    EXPECT_EQ(number, 1234u);
    EXPECT_EQ(write(fd, "x", 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    close(fd);
}

// A program run as nobody, refused the loop device by the system, reads it
// through the descriptor the opener (run as root here) handed it, and still
// cannot open it for writing.
TEST_F(DriveOpenerTest, AUserReadsTheDriveItWasHanded) {
    const std::string loop = LoopDevice();
    if (loop.empty()) GTEST_SKIP() << "needs root and loop devices";
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t user = fork();
    if (user == 0) {
        close(ends[1]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        if (!platform::DeviceAccessDenied(loop)) _exit(11);
        const platform::DriveOpenerOutcome outcome = platform::ReceiveOpenedDrives(ends[0], {loop});
        if (outcome.Opened != std::vector<std::string>{loop} || !outcome.Failure.empty()) _exit(12);
        if (platform::DeviceAccessDenied(loop)) _exit(13);
        std::unique_ptr<platform::BlockDevice> device = platform::OpenBlockDevice(loop, platform::DeviceAccess::ReadOnly);
        if (!device || device->ByteSize() != std::optional<uint64_t>(2048 * 512)) _exit(14);
        uint32_t number = 0;
        size_t got = 0;
        if (!device->ReadAt(2000 * 512, &number, 4, &got) || got != 4 || number != 2000) _exit(15);
        if (platform::OpenBlockDevice(loop, platform::DeviceAccess::WriteOnly)) _exit(16);
        _exit(0);
    }
    close(ends[0]);
    const pid_t opener = StartOpener({loop}, ends[1]);
    close(ends[1]);
    EXPECT_EQ(WaitFor(opener), 0);
    EXPECT_EQ(WaitFor(user), 0) << "10: no user to become; 11: the user could open it alone; 12: nothing handed; "
                                   "13-15: not read through the handed descriptor; 16: opened for writing";
}

TEST_F(DriveOpenerTest, AnOpenerThatDoesNotAnswerIsAFailureNotASuccess) {
    const platform::DriveOpenerOutcome silent = platform::OpenDrivesThroughOpener({"/bin/false"}, {"/dev/sda"});
    EXPECT_TRUE(silent.Opened.empty());
    EXPECT_FALSE(silent.Failure.empty());
    const platform::DriveOpenerOutcome missing =
        platform::OpenDrivesThroughOpener({"/nonexistent/vantrel-open-drives"}, {"/dev/sda"});
    EXPECT_NE(missing.Failure.find("could not be started"), std::string::npos) << missing.Failure;
    EXPECT_FALSE(platform::OpenDrivesThroughOpener({}, {"/dev/sda"}).Failure.empty());
}

}  // namespace
}  // namespace vantrel
