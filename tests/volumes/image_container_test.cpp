// vantrel-cli on disk images kept the way imaging tools keep them: a volume
// made by the sample disk maker, converted by ewfacquire (E01, in many
// segments), qemu-img (VHD, VHDX, VMDK) and split (NAME.001, ...). The scan
// and the restore must give what they give on the raw image; incomplete and
// damaged containers end with one clear line and exit code 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) { return std::system(command.c_str()); }

using test::CliRun;

// Every file under a folder, by its path relative to the folder, with its bytes.
std::map<std::string, std::vector<unsigned char>> Tree(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = test::ReadWholeFile(e.path().string());
    return out;
}

class ImageContainerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Shell("command -v qemu-img >/dev/null && command -v ewfacquire >/dev/null && command -v split >/dev/null") != 0)
            return;
        dir_ = new test::TempDir();
        const std::string raw = std::string(VANTREL_GEOMETRY_VOLUMES) + "/small.img";
        const std::string d = dir_->Path().string();
        ready_ = Shell("cd '" + d + "' && qemu-img convert -O vpc '" + raw + "' small.vhd && qemu-img convert -O vhdx '" + raw +
                       "' small.vhdx && mkdir vmdk && qemu-img convert -O vmdk '" + raw + "' vmdk/small.vmdk && ewfacquire -u -t small -f encase6 -c none -S 1MiB '" +
                       raw + "' >/dev/null 2>&1 && split -b 30M -d -a 3 --numeric-suffixes=1 '" + raw + "' small.raw.") == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "qemu-img (qemu-utils), ewfacquire (ewf-tools) or split missing";
    }

    CliRun Cli(const std::string& args) { return test::RunCli(VANTREL_CLI_PATH, args, work_); }
    static std::string Image(const std::string& name) { return dir_->Path().string() + "/" + name; }
    static std::string Raw() { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/small.img"; }

    static inline test::TempDir* dir_ = nullptr;
    static inline bool ready_ = false;
    test::TempDir work_;
};

TEST_F(ImageContainerTest, ScanAndRestoreAsOnTheRawImage) {
    const CliRun raw = Cli("--drive '0=" + Raw() + "' scan 1 --all-files --quiet");
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_GT(raw.out.size(), 100u);
    ASSERT_EQ(Cli("--drive '0=" + Raw() + "' restore 1 --deleted-only --quiet --to '" + work_.File("raw") + "'").exitCode, 0);
    const auto restored = Tree(work_.File("raw"));
    ASSERT_GT(restored.size(), 10u);
    for (const char* name : {"small.E01", "small.vhd", "small.vhdx", "vmdk/small.vmdk", "small.raw.001"}) {
        const CliRun scan = Cli("--drive '0=" + Image(name) + "' scan 1 --all-files --quiet");
        EXPECT_EQ(scan.exitCode, 0) << name << "\n" << scan.err;
        EXPECT_EQ(scan.out, raw.out) << name;
        const std::string to = work_.File(fs::path(name).filename().string() + "-restored");
        EXPECT_EQ(Cli("--drive '0=" + Image(name) + "' restore 1 --deleted-only --quiet --to '" + to + "'").exitCode, 0) << name;
        EXPECT_TRUE(Tree(to) == restored) << name;
    }
}

TEST_F(ImageContainerTest, IncompleteOrDamagedContainersEndWithOneClearLine) {
    const std::string broken = work_.File("broken");
    fs::create_directories(broken + "/e01");
    fs::create_directories(broken + "/cut");
    fs::create_directories(broken + "/split");
    // An E01 set without its third segment, and one whose first segment is cut short.
    for (const auto& e : fs::directory_iterator(dir_->Path()))
        if (e.path().extension().string().rfind(".E", 0) == 0 && e.path().extension() != ".E03")
            fs::copy(e.path(), broken + "/e01/" + e.path().filename().string());
    Shell("head -c 600000 '" + Image("small.E01") + "' > '" + broken + "/cut/small.E01'");
    Shell("head -c 300000 '" + Image("vmdk/small.vmdk") + "' > '" + broken + "/cut/small.vmdk'");
    Shell("head -c 300000 '" + Image("small.vhdx") + "' > '" + broken + "/cut/small.vhdx'");
    // A dynamic VHD whose header (past its footer's copy) is damaged, a split image without its second piece.
    fs::copy(Image("small.vhd"), broken + "/bad.vhd");
    Shell("printf 'XXXXXXXX' | dd of='" + broken + "/bad.vhd' bs=1 seek=512 conv=notrunc status=none");
    fs::copy(Image("small.raw.001"), broken + "/split/small.raw.001");
    fs::copy(Image("small.raw.003"), broken + "/split/small.raw.003");
    struct Case {
        std::string image, says;
    } cases[] = {
        {broken + "/e01/small.E01", "E01"},        {broken + "/cut/small.E01", "E01"},
        {broken + "/cut/small.vmdk", "VMDK"},      {broken + "/cut/small.vhdx", "VHDX"},
        {broken + "/bad.vhd", "VHD"},              {broken + "/split/small.raw.001", "missing"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli("--drive '0=" + c.image + "' scan 1 --quiet");
        EXPECT_EQ(run.exitCode, 2) << c.image << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.image << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ImageContainerTest, BootSectorCopyIsNeverWrittenIntoAContainer) {
    // The raw image with its first NTFS sector gone, converted to VHD: the
    // backup at the volume's end tells the scan the volume, and nothing is written.
    const std::string damaged = work_.File("damaged.img"), vhd = work_.File("damaged.vhd");
    ASSERT_EQ(Shell("cp --sparse=always '" + Raw() + "' '" + damaged + "' && dd if=/dev/zero of='" + damaged +
                    "' bs=512 seek=2048 count=1 conv=notrunc status=none && qemu-img convert -O vpc '" + damaged + "' '" + vhd + "'"),
              0);
    const auto before = test::ReadWholeFile(vhd);
    const CliRun run = Cli("--drive '0=" + vhd + "' scan 1 --all-files --quiet");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("only reads: it was not written"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, Cli("--drive '0=" + Raw() + "' scan 1 --all-files --quiet").out);
    EXPECT_TRUE(test::ReadWholeFile(vhd) == before);
}

}  // namespace
}  // namespace vantrel
