// A failing disk with real read errors: a volume of the sample maker served
// by nbdkit, whose ddrescue filter fails the reads of chosen sectors with EIO,
// and exposed as a file by nbdfuse (FUSE). vantrel-cli reads through the bad
// sectors; GNU ddrescue, run on the same disk in the same test, images it;
// Vantrel on that image and its map tells the same loss.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/cli_run.h"
#include "support/failing_disk.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

constexpr uint64_t kClusterBytes = 4096;  // the small volume's
constexpr uint64_t kPartitionStart = uint64_t{test::kSampleStartSector} * 512;

std::string Volume(const std::string& name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name; }

using test::FailingDisk;
using test::MapWithBadStretch;

std::vector<unsigned char> FileBytes(const std::string& path) { return test::ReadWholeFile(path); }

TEST(FailingDisk, BadSectorsInADeletedFileAreLostExactlyAndTheRestIsRestored) {
    test::TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_EQ(std::system(("cp --sparse=always '" + Volume("small.img") + "' '" + image + "'").c_str()), 0);
    const test::ChosenFile chosen = test::DeletedFileWithExtentOf(Volume("small.img"), 3);
    ASSERT_GT(chosen.lcn, 0u);
    // Two sectors inside the file's second cluster fail.
    const uint64_t lostAt = kClusterBytes + 512, lostLength = 1024;
    const uint64_t bad = kPartitionStart + chosen.lcn * kClusterBytes + lostAt;
    const uint64_t size = std::filesystem::file_size(image);
    test::WriteWholeFile(dir.File("failing.map"), MapWithBadStretch(size, bad, lostLength));
    FailingDisk disk(dir, image, dir.File("failing.map"));
    ASSERT_TRUE(disk.Ready()) << "nbdkit and nbdfuse serve the disk";
    {
        std::ifstream in(disk.Path(), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(bad));
        char byte;
        ASSERT_FALSE(in.read(&byte, 1)) << "the served disk fails where the map says";
    }

    const std::string name = chosen.entry.path.substr(chosen.entry.path.rfind('/') + 1);
    const std::string expectedLine =
        name + " (1 unreadable part(s) written as zeros: 1024 byte(s) at " + std::to_string(lostAt) + ")";
    // The file as The Sleuth Kit reads it from the healthy image, with the lost bytes as zeros.
    std::vector<unsigned char> expected = test::SleuthKitContent(Volume("small.img"), chosen.entry.record);
    ASSERT_EQ(expected.size(), chosen.entry.size);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(lostAt),
              expected.begin() + static_cast<std::ptrdiff_t>(lostAt + lostLength), 0);

    const test::CliRun healthy = test::RunCli(
        VANTREL_CLI_PATH,
        "--drive '0=" + image + "' restore 1 --deleted-only --quiet --trust-restore-folder --to '" + dir.File("healthy") + "'",
        dir);
    ASSERT_EQ(healthy.exitCode, 0) << healthy.err;
    const int healthyCount = std::stoi(healthy.out);
    ASSERT_GT(healthyCount, 10);

    auto restore = [&](const std::string& drives, const std::string& to) {
        const test::CliRun run = test::RunCli(VANTREL_CLI_PATH,
                                              drives + " restore 1 --deleted-only --quiet --trust-restore-folder --to '" +
                                                  dir.File(to) + "'",
                                              dir);
        EXPECT_EQ(run.exitCode, 1) << run.err;  // done, with a damaged file
        EXPECT_NE(run.err.find(expectedLine), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("1 restored with damage"), std::string::npos) << run.err;
        EXPECT_EQ(FileBytes(dir.File(to + "/0/" + chosen.entry.path)), expected);
        // Every other deleted file lies away from the bad sectors and comes back whole: as many as from the
        // healthy image, less the damaged one (those renamed on the way, for a name taken or too long, are judged
        // by that count alone).
        EXPECT_EQ(run.out, healthy.out);
        EXPECT_NE(run.err.find("\n" + std::to_string(healthyCount - 1) + " restored whole"), std::string::npos) << run.err;
        for (const test::ManifestEntry& e : test::ReadManifest(Volume("small.img") + ".manifest.tsv")) {
            const std::string path = dir.File(to + "/0/" + e.path);
            if (e.deleted && e.kind != "dir" && e.record != chosen.entry.record && std::filesystem::exists(path))
                EXPECT_EQ(test::Fnv1a64(FileBytes(path)), e.fnv) << e.path;
        }
        return run;
    };
    // Straight from the failing disk.
    restore("--drive '0=" + disk.Path() + "'", "from-disk");

    // GNU ddrescue images the same disk; its map names the two sectors, and Vantrel on the image with its
    // map beside it tells the same loss.
    const std::string rescued = dir.File("rescued.img");
    ASSERT_EQ(std::system(("ddrescue -q -d -b 512 '" + disk.Path() + "' '" + rescued + "' '" + rescued + ".map'").c_str()), 0);
    const std::string badBlocks = test::CommandOutput("ddrescuelog -l- -b 512 '" + rescued + ".map'");
    EXPECT_EQ(badBlocks, std::to_string(bad / 512) + "\n" + std::to_string(bad / 512 + 1) + "\n");
    const test::CliRun fromImage = restore("--drive '0=" + rescued + "'", "from-image");
    EXPECT_NE(fromImage.err.find("rescue map " + rescued + ".map: 1024 byte(s) never rescued"), std::string::npos)
        << fromImage.err;
    EXPECT_EQ(FileBytes(dir.File("from-image/0/" + chosen.entry.path)),
              FileBytes(dir.File("from-disk/0/" + chosen.entry.path)));

    // The listing tells the loss before any restore: that file alone, with the same bytes.
    const test::CliRun listed =
        test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + rescued + "' scan 1 --deleted-only --json --quiet", dir);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const size_t named = listed.out.find("\"name\": \"" + name + "\"");
    ASSERT_NE(named, std::string::npos);
    const size_t unreadable = listed.out.find("\"unreadable\": [[" + std::to_string(lostAt) + ", 1024]]}");
    EXPECT_NE(unreadable, std::string::npos) << listed.out;
    EXPECT_EQ(unreadable, listed.out.rfind("\"unreadable\""));      // no other file
    EXPECT_EQ(listed.out.rfind("{", unreadable), listed.out.rfind("{", named));  // in that file's object
}

// A bad sector in the MFT: the record on it is told unreadable, never decoded from the zeros it reads as, and
// the scan goes on past it. Two cases: the first sector of record 100 (a deleted file's or a free one), and the
// second sector of a deleted file's record, whose first sector (its name, its times) still reads.
TEST(FailingDisk, AnMftRecordOnABadSectorIsToldNeverDecodedAndTheScanGoesOn) {
    test::ManifestEntry deleted;
    for (const test::ManifestEntry& e : test::ReadManifest(Volume("small.img") + ".manifest.tsv"))
        if (e.deleted && e.kind != "dir" && e.record > 100) {
            deleted = e;
            break;
        }
    ASSERT_GT(deleted.record, 100u);
    const std::string deletedName = deleted.path.substr(deleted.path.rfind('/') + 1);
    for (const uint64_t badInMft : {uint64_t{100} * 1024, deleted.record * 1024 + 512}) {
        test::TempDir dir;
        const std::string image = dir.File("disk.img");
        ASSERT_EQ(std::system(("cp --sparse=always '" + Volume("small.img") + "' '" + image + "'").c_str()), 0);
        std::vector<unsigned char> boot(512);
        {
            std::ifstream in(image, std::ios::binary);
            in.seekg(static_cast<std::streamoff>(kPartitionStart));
            in.read(reinterpret_cast<char*>(boot.data()), 512);
        }
        uint64_t mftCluster = 0;
        for (int i = 7; i >= 0; --i) mftCluster = mftCluster << 8 | boot[0x30 + i];
        const uint64_t bad = kPartitionStart + mftCluster * kClusterBytes + badInMft;
        test::WriteWholeFile(dir.File("failing.map"), MapWithBadStretch(std::filesystem::file_size(image), bad, 512));
        FailingDisk disk(dir, image, dir.File("failing.map"));
        ASSERT_TRUE(disk.Ready());
        const test::CliRun healthy = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + image + "' scan 1 --all-files", dir);
        const test::CliRun failing =
            test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + disk.Path() + "' scan 1 --all-files", dir);
        ASSERT_EQ(failing.exitCode, 0) << failing.err;
        EXPECT_NE(failing.err.find("records, 1 on unreadable sectors"), std::string::npos) << failing.err;
        // Every file the healthy volume lists but one at most (the record's) is listed through the bad sector.
        auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
        EXPECT_GE(lines(failing.out), lines(healthy.out) - 1);
        EXPECT_GT(lines(failing.out), 50);
        if (badInMft != 100 * 1024) {
            EXPECT_NE(healthy.out.find(deletedName), std::string::npos);
            EXPECT_EQ(failing.out.find(deletedName), std::string::npos) << "decoded from a half-read record";
        }
    }
}

TEST(FailingDisk, AGivenMapThatCannotBeUsedIsRefused) {
    test::TempDir dir;
    test::WriteWholeFile(dir.File("bad.map"), "0x0 +\n0x0 0x200 +\n0x100 0x200 -\n");
    const test::CliRun overlapping = test::RunCli(
        VANTREL_CLI_PATH, "--drive '0=" + Volume("small.img") + "' --map '0=" + dir.File("bad.map") + "' drives", dir);
    EXPECT_EQ(overlapping.exitCode, 2);
    EXPECT_NE(overlapping.err.find("cannot be used: it is no rescue map (line 3"), std::string::npos) << overlapping.err;
    const test::CliRun noDrive = test::RunCli(
        VANTREL_CLI_PATH, "--drive '0=" + Volume("small.img") + "' --map '5=" + dir.File("bad.map") + "' drives", dir);
    EXPECT_EQ(noDrive.exitCode, 2);
    EXPECT_NE(noDrive.err.find("no drive 5 is given"), std::string::npos) << noDrive.err;
}

}  // namespace
}  // namespace vantrel
