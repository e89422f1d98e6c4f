// vantrel-cli end to end, as a user runs it, on the test volume and on small
// hand-made disk images.
#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "support/sample_volume.h"
#include "support/boot_sector_builder.h"
#include "support/cli_run.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using test::CliRun;

// Runs the built program with its output caught in a temporary folder that belongs to the one
// test. The sample volume is shared by the tests and has a manifest beside it that lists its
// files.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = VANTREL_CLI_PATH;
        volume_ = test::SampleVolumePath();
    }

    CliRun Cli(const std::string& args) { return test::RunCli(cli_, args, dir_); }
    // The closing space lets callers add the subcommand directly.
    std::string OnVolume() const { return "--drive '0=" + volume_ + "' "; }

    std::string cli_, volume_;
    test::TempDir dir_;
};

TEST_F(CliTest, DrivesListsTheSamplePartition) {
    CliRun run = Cli(OnVolume() + "drives");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("NTFS"), std::string::npos) << run.out;
    // The spaces on both sides keep 2048 from matching inside a longer number.
    EXPECT_NE(run.out.find(" 2048 "), std::string::npos) << run.out;
}

TEST_F(CliTest, DrivesOnTwoDrivesNumberOn) {
    // Builds a partition table sector: entries of 16 bytes from offset 446, with the type at +4
    // and the start and length at +8 and +12, lowest byte first. A start of 2048 (0x800) becomes
    // 00 08 00 00. A type2 of 0 means there is no second entry.
    auto mbr = [](uint8_t type, uint32_t start, uint32_t count, uint8_t type2 = 0, uint32_t start2 = 0, uint32_t count2 = 0) {
        std::vector<unsigned char> s(512, 0);
        auto put = [&](int k, uint8_t t, uint32_t st, uint32_t c) {
            unsigned char* p = s.data() + 446 + 16 * k;
            p[4] = t;
            for (int i = 0; i < 4; ++i) p[8 + i] = static_cast<unsigned char>(st >> (8 * i)), p[12 + i] = static_cast<unsigned char>(c >> (8 * i));
        };
        put(0, type, start, count);
        if (type2) put(1, type2, start2, count2);
        return s;
    };
    // Drive 0: a 6 GiB partition of the NTFS type whose boot sector is gone
    // (listed, to offer its restore) and a FAT32 one (not listed). Drive 1: a
    // small NTFS volume in a partition of the Linux type (listed: the boot
    // sector decides, not the type).
    test::SparseImage a(dir_.File("a.img"), 16ull << 30), b(dir_.File("b.img"), 1ull << 30);
    // The lengths are in sectors of 512 bytes: 12582912 of them are 6 GiB and 409600 are 200 MiB,
    // the sizes expected in the listing below.
    auto ma = mbr(0x07, 63, 12582912, 0x0B, 20000000, 10485760);
    auto mb = mbr(0x83, 2048, 409600);
    a.Write(0, ma.data(), 512);
    std::vector<unsigned char> fat(512, 0);
    fat[0] = 0xEB, std::memcpy(fat.data() + 0x52, "FAT32   ", 8), fat[510] = 0x55, fat[511] = 0xAA;
    // 20000000 x 512 is above 10 billion and does not fit in 32 bits, hence the 64-bit product.
    a.Write(uint64_t{20000000} * 512, fat.data(), 512);
    b.Write(0, mb.data(), 512);
    // One sector less than the partition's 409600, as NTFS leaves the last one for its backup boot
    // sector.
    auto ntfs = test::NtfsBootSectorBytes({512, 8, 409599, 4, 2, -10});
    b.Write(uint64_t{2048} * 512, ntfs.data(), 512);
    CliRun run = Cli("--drive 0=" + a.Path() + " --drive 1=" + b.Path() + " drives");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The number goes on from one drive to the next, and the FAT32 partition uses none up. The
    // search text includes the column spacing, so a change of the table's widths has to be made
    // here too.
    EXPECT_NE(run.out.find("1    0      NTFS                      6 GiB             63"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2    1      NTFS                    200 MiB           2048"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAT"), std::string::npos) << run.out;
}

TEST_F(CliTest, DrivesRefusedForLackOfRightsAreSaidOnce) {
    // The machine's own disks, read by a user without rights to them.
    if (geteuid() != 0 || std::system("command -v runuser >/dev/null 2>&1") != 0 ||
        std::system("runuser -u nobody -- test -r /dev/vda 2>/dev/null || runuser -u nobody -- test -r /dev/sda 2>/dev/null") == 0 ||
        std::system("test -b /dev/vda || test -b /dev/sda") != 0)
        GTEST_SKIP() << "needs root, runuser and a disk that another user cannot read";
    // Everything the other user needs lies in this folder: the program's copy and its settings.
    // The temporary folder above it only has to let that user pass through, which is what o+x
    // gives.
    const std::string home = dir_.File("nobody");
    std::filesystem::create_directories(home);
    std::system(("chmod o+x '" + dir_.Path().string() + "' && chmod 777 '" + home + "'").c_str());
    // The user runs a copy of the program in a folder it can enter: the build
    // folder may lie where only root can (a checkout in root's home folder).
    const std::string program = dir_.File("nobody/vantrel-cli");
    std::filesystem::copy_file(cli_, program);
    std::system(("chmod 755 '" + program + "'").c_str());
    // A folder higher up may still be closed to that user, which would fail the test for a reason
    // that has nothing to do with the program.
    if (std::system(("runuser -u nobody -- test -x '" + program + "'").c_str()) != 0)
        GTEST_SKIP() << "the user cannot reach the temporary folder " << dir_.Path();
    const std::string err = dir_.File("nobody/err");
    // XDG_CONFIG_HOME points into the open folder, so the run does not depend on settings or a
    // home folder the user has no access to.
    std::system(("runuser -u nobody -- env XDG_CONFIG_HOME='" + home + "' '" + program + "' drives >/dev/null 2>'" + err + "'").c_str());
    auto bytes = test::ReadWholeFile(err);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("needs administrator rights: run vantrel-cli as root"), std::string::npos) << text;
    // Several disks may be refused in one run, but the advice to use root must appear a single
    // time, so its occurrences are counted.
    size_t count = 0;
    for (size_t at = text.find("administrator rights"); at != std::string::npos; at = text.find("administrator rights", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
}

TEST_F(CliTest, BadInputGetsOneClearLineAndExitCodeTwo) {
    // The folder has to exist, so that the second case fails for being a folder and not for being
    // missing.
    std::filesystem::create_directories(dir_.File("folder"));
    // The cases cover a bad drive, a bad value, a missing argument and an unknown subcommand. 64
    // is the first drive number past the range.
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--drive 0=" + dir_.File("missing.img") + " drives", "no such file"},
        {"--drive 0=" + dir_.File("folder") + " drives", "folder"},
        {"--drive x=/dev/null drives", "drive number"},
        {"--drive 64=/dev/null drives", "0 to 63"},
        {OnVolume() + "scan 9", "no partition 9"},
        {OnVolume() + "scan 1 --mask '[abc'", "malformed"},
        {OnVolume() + "scan", "partition"},
        {OnVolume() + "restore 1", "--to"},
        {"frobnicate", "subcommand"},
    };
    for (const auto& c : cases) {
        CliRun run = Cli(c.args);
        // Code 2 stands for a command that could not be used as given; a restore that ran but did
        // not find its file ends with 1, as a later test checks.
        EXPECT_EQ(run.exitCode, 2) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
    }
}

TEST_F(CliTest, HelpExplainsEveryOption) {
    CliRun run = Cli("--help");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* word : {"--drive", "drives", "scan", "restore"}) EXPECT_NE(run.out.find(word), std::string::npos) << word;
    // A subcommand has a help text of its own, so the filters and restore options are looked for
    // there, and the BitLocker options in the main text.
    CliRun restore = Cli("restore --help");
    for (const char* word : {"--to", "--mask", "--folder", "--file", "--deleted-only", "--all-files", "--quiet", "--deep",
                             "--name", "--min-size", "--max-size", "--since", "--recoverable-only"})
        EXPECT_NE(restore.out.find(word), std::string::npos) << word;
    for (const char* word : {"--recovery-password", "--recovery-password-prompt", "--password-prompt", "--startup-key",
                             "--version", "can see a command line"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    EXPECT_NE(restore.out.find("--trust-restore-folder"), std::string::npos);
    const CliRun version = Cli("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("vantrel-cli ", 0), 0u) << version.out;
    // Longer than the name, the space and the line end together, so some version text must stand
    // between them.
    EXPECT_GT(version.out.size(), std::string("vantrel-cli \n").size());
}

TEST_F(CliTest, ScanPrintsEveryDeletedFile) {
    CliRun run = Cli(OnVolume() + "scan 1 --deleted-only");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A line is the folder, the name and the size with tabs between them; the folder starts with
    // the drive number and ends in a backslash.
    EXPECT_NE(run.out.find("0\\Users\\Alice\\Documents\\\ta=b.txt\t5000\t"), std::string::npos);
    EXPECT_NE(run.out.find("0\\Old Stuff\\\told 1.doc\t4196\t"), std::string::npos);
    // One line per file, so this count must agree with the total on standard error and with the
    // JSON list below. The total is kept out of standard output, which holds the list alone.
    size_t lines = std::count(run.out.begin(), run.out.end(), '\n');
    EXPECT_GT(lines, 300u);
    EXPECT_NE(run.err.find(std::to_string(lines) + " file(s) listed"), std::string::npos) << run.err;

    CliRun json = Cli(OnVolume() + "scan 1 --deleted-only --json --quiet");
    ASSERT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.out.front(), '[');
    // A backslash is doubled once for JSON and again for the C++ literal, so four here are one in
    // the folder's name.
    EXPECT_NE(json.out.find("\"section\": \"0\\\\Users\\\\Alice\\\\Documents\\\\\", \"name\": \"a=b.txt\", \"size\": 5000"),
              std::string::npos);
    // The entries are flat objects, so opening braces count the files. This works as long as no
    // listed name contains a brace.
    EXPECT_EQ(static_cast<size_t>(std::count(json.out.begin(), json.out.end(), '{')), lines);
    // The four NTFS times in ISO 8601, UTC, as The Sleuth Kit shows them (to the second).
    const size_t at = json.out.find("\"name\": \"a=b.txt\"");
    // Cuts out the part of this file's object from its name to the closing brace, so the times
    // checked next cannot belong to another file.
    const std::string entry = json.out.substr(at, json.out.find('}', at) - at);
    for (const char* key : {"\"created\": \"", "\"modified\": \"", "\"mft_modified\": \"", "\"accessed\": \""}) {
        const size_t value = entry.find(key);
        ASSERT_NE(value, std::string::npos) << key << entry;
        // The date and time take 19 characters, so the Z and the closing quote must come right
        // after them; a fraction of a second or an offset would fail.
        EXPECT_EQ(entry.substr(value + std::strlen(key) + 19, 2), "Z\"") << entry;  // YYYY-MM-DDTHH:MM:SSZ
    }
    // istat takes an MFT record number and not a path, so the number is looked up in the manifest.
    uint64_t record = 0;
    for (const auto& e : test::ReadManifest(volume_ + ".manifest.tsv"))
        if (e.path == "Users/Alice/Documents/a=b.txt") record = e.record;
    // The 2048 is the partition's first sector, which istat needs because the image is a whole
    // disk.
    const std::string istat = test::CommandOutput("istat -o 2048 '" + volume_ + "' " + std::to_string(record));
    const size_t modified = istat.find("File Modified:\t");
    ASSERT_NE(modified, std::string::npos);
    // "File Modified:" and its tab are 15 characters. The first match is used, which istat prints
    // under $STANDARD_INFORMATION, ahead of the times in $FILE_NAME.
    std::string tsk = istat.substr(modified + 15, 19);  // "2026-12-15 13:33:26"
    // Character 10 is the space between date and time, where ISO 8601 has a T.
    tsk[10] = 'T';
    EXPECT_NE(entry.find("\"modified\": \"" + tsk + "Z\""), std::string::npos) << entry << "\n" << tsk;
}

// The filters on what the scan found, for the scan's list and the restore alike.
TEST_F(CliTest, FiltersNarrowTheListAndTheRestore) {
    // 'OLD ' has no wildcard and is in capitals, yet must match, so the filter takes a part of the
    // name in either case. 8K is 8192 and 16K is 16384, which leaves out old 1.doc with 4196 bytes
    // and old 4.doc with 16484.
    const CliRun old = Cli(OnVolume() + "scan 1 --deleted-only --quiet --name 'OLD ' --min-size 8K --max-size 16K");
    ASSERT_EQ(old.exitCode, 0) << old.err;
    // old 1.doc to old 5.doc are 4 KiB x n + 100 bytes: only 2 and 3 lie between 8 and 16 KiB.
    EXPECT_EQ(std::count(old.out.begin(), old.out.end(), '\n'), 2) << old.out;
    EXPECT_NE(old.out.find("\told 2.doc\t8292\t"), std::string::npos) << old.out;
    EXPECT_NE(old.out.find("\told 3.doc\t12388\t"), std::string::npos) << old.out;
    // No file can be newer than this date, so the list must be empty, without a heading or a total
    // on standard output.
    const CliRun future = Cli(OnVolume() + "scan 1 --deleted-only --quiet --since 2999-01-01");
    EXPECT_EQ(future.out, "");
    // The same filters decide what is written: of the old documents only the first, with 4196
    // bytes, stays under 5000.
    const CliRun restore =
        Cli(OnVolume() + "restore 1 --deleted-only --quiet --name '*.doc' --max-size 5000 --to '" + dir_.File("out") + "'");
    EXPECT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_TRUE(std::filesystem::exists(dir_.File("out/0/Old Stuff/old 1.doc")));
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out/0/Old Stuff/old 2.doc")));
    const CliRun bad = Cli(OnVolume() + "scan 1 --min-size lots");
    EXPECT_EQ(bad.exitCode, 2);
    // The message must name the option, so that the user knows which value was not understood.
    EXPECT_NE(bad.err.find("--min-size"), std::string::npos) << bad.err;
}

TEST_F(CliTest, RestoreKeepsFoldersAndContent) {
    auto manifest = test::ReadManifest(volume_ + ".manifest.tsv");
    std::string to = dir_.File("restored");
    // Files and folders are named as the scan prints them, with the drive number in front and
    // backslashes between.
    CliRun run = Cli(OnVolume() + "restore 1 --deleted-only --quiet --to '" + to +
                  "' --file '0\\Users\\Alice\\Documents\\a=b.txt' --folder '0\\Old Stuff' --file '0\\Music\\large video.mp4'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One text file, the five documents in Old Stuff and one video make 7.
    EXPECT_NE(run.out.find("7 file(s) restored!"), std::string::npos) << run.out;
    // Each restored file is compared with the manifest by its hash, so wrong content fails even if
    // the size is right. The manifest's paths lack the drive number, which the restore adds as the
    // top folder.
    for (const auto& e : manifest) {
        std::string expected;
        if (e.path == "Users/Alice/Documents/a=b.txt") expected = to + "/0/Users/Alice/Documents/a=b.txt";
        else if (e.path.rfind("Old Stuff/", 0) == 0) expected = to + "/0/Old Stuff/" + e.path.substr(10);
        else if (e.path == "Music/large video.mp4") expected = to + "/0/Music/large video.mp4";
        else continue;
        EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(expected)), e.fnv) << expected;
    }
}

TEST_F(CliTest, RestoreOfAFileThatWasNotFoundIsAFailure) {
    CliRun run = Cli(OnVolume() + "restore 1 --deleted-only --quiet --to '" + dir_.File("r") + "' --file '0\\nope.txt'");
    // The command itself was well formed, so this is 1 and not 2, and the count of restored files
    // is still printed.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("No found file is 0\\nope.txt"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("0 file(s) restored!"), std::string::npos);
}

TEST_F(CliTest, RestoreEverythingDeleted) {
    std::string to = dir_.File("all");
    CliRun run = Cli(OnVolume() + "restore 1 --deleted-only --quiet --to '" + to + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Counts the files on disk, without the folders, to compare with the number the program
    // reports; a file reported but not written, or written over another, would make them differ.
    size_t files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(to); it != std::filesystem::recursive_directory_iterator(); ++it)
        files += it->is_regular_file();
    EXPECT_NE(run.out.find(std::to_string(files) + " file(s) restored!"), std::string::npos) << run.out;
    EXPECT_GT(files, 300u);
    EXPECT_TRUE(std::filesystem::exists(to + "/0/root note.txt"));  // the root folder's files sit in the drive's folder
}

// A recovery password typed at the prompt (or read from standard input) is
// checked as one on the command line, and a mistyped one is never repeated.
TEST_F(CliTest, RecoveryPasswordFromThePromptIsNeverRepeated) {
    // The last group is one above a multiple of 11, so only group 8 fails and the message can name
    // it without showing its digits.
    test::WriteWholeFile(dir_.File("typed"), "235818-357951-253979-013365-241120-245575-342914-591911\n");
    const CliRun run = test::RunCli(cli_, OnVolume() + "--recovery-password-prompt drives", dir_, dir_.File("typed"));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("group 8 of the recovery password is mistyped"), std::string::npos) << run.err;
    // The digits of the bad group must appear on neither output, as those may end up in a log or
    // on a shared screen.
    EXPECT_EQ(run.err.find("591911"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("591911"), std::string::npos) << run.out;
}

// While vantrel-cli runs, other users see its command line
// (/proc/PID/cmdline): a recovery password given there is overwritten as
// soon as it is read. (A FIFO given as a drive holds the program in its open.)
TEST_F(CliTest, RecoveryPasswordLeavesTheCommandLine) {
    // Opening a FIFO for reading waits until someone opens it for writing, so the program stays
    // alive while its command line is looked at.
    const std::string fifo = dir_.File("held");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A correct password, because a mistyped one would end the program before it reaches the
    // drive.
    const char* password = "235818-357951-253979-013365-241120-245575-342914-591910";
    const pid_t child = ::fork();
    // The child leaves by exec or _exit and never returns into the test, so it cannot run the
    // remaining tests or flush the parent's buffers a second time.
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
        ::execl(cli_.c_str(), cli_.c_str(), "--drive", ("0=" + fifo).c_str(), "--recovery-password", password, "drives",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    std::string shown;
    // Up to 200 tries of 20 ms, about 4 seconds. Before exec the child still shows the test
    // program's own command line, so one look would not do.
    for (int tries = 0; tries < 200; ++tries) {  // until the program is past its parsing
        ::usleep(20000);
        const auto bytes = test::ReadWholeFile("/proc/" + std::to_string(child) + "/cmdline");
        shown.assign(bytes.begin(), bytes.end());
        // Waits for as many x as the password has characters, dashes included: 48 digits and 7
        // dashes make 55.
        if (shown.find(std::string(std::strlen(password), 'x')) != std::string::npos) break;
    }
    // Open the FIFO's other end, so the program goes on and ends.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Opening the write end with O_NONBLOCK fails at once if no reader is there, for instance when
    // the program has already ended, where a plain open would hang the test.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The write end stays open until the program has ended, and is -1 if it could not be opened.
    if (writer >= 0) ::close(writer);
    EXPECT_EQ(shown.find("235818"), std::string::npos) << shown;
    // The option's name must still be there: it shows that the line read was the program's own and
    // not an empty one, in which the digits would be missing anyway.
    EXPECT_NE(shown.find("--recovery-password"), std::string::npos) << shown;
}

// A signal that ends vantrel-cli while it reads a password without echo
// gives the terminal its echo back (a second Ctrl-C, a kill, a hang-up).
TEST_F(CliTest, EchoComesBackWhenASignalEndsThePasswordPrompt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // forkpty gives the child a terminal of its own, since the echo can only be turned off on
        // a terminal. The parent keeps the other end, to read the prompt and look at the echo
        // setting.
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(cli_.c_str(), cli_.c_str(), "--drive", ("0=" + volume_).c_str(), "--password-prompt", "drives",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::string said;
        char buffer[256];
        // The prompt may arrive in pieces, so what is read is gathered until the word appears. The
        // number of tries keeps the loop from running forever if the program ends early.
        for (int tries = 0; tries < 500 && said.find("password:") == std::string::npos; ++tries) {
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got > 0) said.append(buffer, static_cast<size_t>(got));
        }
        ASSERT_NE(said.find("BitLocker password:"), std::string::npos) << said;
        termios attributes{};
        // Up to 100 looks, 10 ms apart, so about a second for the echo to go. A signal sent sooner
        // could find it still on, and the test would prove nothing.
        for (int tries = 0; tries < 100; ++tries) {  // the prompt is written just before the echo goes
            ASSERT_EQ(::tcgetattr(terminal, &attributes), 0);
            if (!(attributes.c_lflag & ECHO)) break;
            ::usleep(10000);
        }
        EXPECT_FALSE(attributes.c_lflag & ECHO) << "echo while the password is typed";
        ::kill(child, signal);
        // The pause lets the first signal be handled before the second arrives; two sent at once
        // could merge into one.
        if (signal == SIGINT) ::usleep(50000), ::kill(child, signal);  // Ctrl-C twice
        int status = 0;
        ::waitpid(child, &status, 0);
        // The program must end by the signal itself and not with an exit code of its own, so a
        // shell that started it sees that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status)) << signal;
        // The parent's end is still open, so the terminal and its settings outlast the child and
        // can be read here; it is closed only afterwards.
        ASSERT_EQ(::tcgetattr(terminal, &attributes), 0);
        EXPECT_TRUE(attributes.c_lflag & ECHO) << "no echo after signal " << signal;
        ::close(terminal);
    }
}

}  // namespace
}  // namespace vantrel
