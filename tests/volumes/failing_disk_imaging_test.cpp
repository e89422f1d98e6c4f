// Imaging a failing disk: a volume of the sample maker served by nbdkit with
// bad sectors (see failing_disk.h), imaged by vantrel-cli and, in the same
// test, by GNU ddrescue; their images and maps are compared, the reads of
// each bad sector counted in nbdkit's log, and the files restored from the
// image judged by The Sleuth Kit and the sample maker's hashes. A stopped
// run is shown to have saved the MFT and the deleted files first, and each
// tool goes on from the other's map.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "disk/rescue_map.h"
#include "imaging/rescue_status.h"
#include "session/recovery_session.h"
#include "support/cli_run.h"
#include "support/failing_disk.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

constexpr uint64_t kClusterBytes = 4096;  // the small volume's
constexpr uint64_t kPartitionStart = uint64_t{test::kSampleStartSector} * 512;

std::string Volume(const std::string& name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name; }

// The clusters of a record's unnamed $DATA, as The Sleuth Kit lists them.
std::vector<uint64_t> DataClusters(const std::string& image, uint64_t record) {
    const std::string listing = test::CommandOutput("istat -o " + std::to_string(test::kSampleStartSector) + " '" +
                                                    image + "' " + std::to_string(record));
    const size_t data = listing.find("Type: $DATA (128-");
    std::vector<uint64_t> clusters;
    if (data == std::string::npos) return clusters;
    std::istringstream numbers(listing.substr(listing.find('\n', data) + 1));
    std::string word;
    while (numbers >> word && word != "Type:")
        if (word != "0" || !clusters.empty()) clusters.push_back(std::stoull(word));
    return clusters;
}

// Every extent of the deleted files of the volume, as the sample maker wrote them down: lcn -> clusters.
std::map<uint64_t, uint64_t> DeletedFileExtents(const std::string& image) {
    std::map<uint64_t, bool> deleted;
    for (const test::ManifestEntry& e : test::ReadManifest(image + ".manifest.tsv")) deleted[e.record] = e.deleted;
    std::map<uint64_t, uint64_t> extents;
    for (const test::SampleExtent& e : test::ReadExtents(image))
        if (deleted[e.record]) extents[e.lcn] = e.clusters;
    return extents;
}

// How many reads nbdkit was given that touch each of the sectors, counted in its log from line `from` on.
std::map<uint64_t, int> ReadsOfSectors(const std::string& log, size_t from, const std::vector<uint64_t>& sectors) {
    std::map<uint64_t, int> reads;
    for (uint64_t s : sectors) reads[s] = 0;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    const std::regex read("Read id=[0-9]+ offset=0x([0-9a-f]+) count=0x([0-9a-f]+)");
    for (size_t n = 0; std::getline(in, line); ++n) {
        std::smatch m;
        if (n < from || !std::regex_search(line, m, read)) continue;
        const uint64_t offset = std::stoull(m[1], nullptr, 16), count = std::stoull(m[2], nullptr, 16);
        for (uint64_t s : sectors)
            if (s * 512 >= offset && s * 512 < offset + count) ++reads[s];
    }
    return reads;
}

size_t LineCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

RescueStatus StatusOfMap(const std::string& path, uint64_t size) {
    std::string why;
    const std::optional<RescueMap> map = ParseRescueMap(test::CommandOutput("cat '" + path + "'"), &why);
    EXPECT_TRUE(map) << why;
    return map ? RescueStatus::FromMap(*map, size) : RescueStatus(size);
}

TEST(FailingDiskImaging, ImagesAsGnuDdrescueDoesReadingNoBadSectorMoreOftenAndTheFilesComeBack) {
    test::TempDir dir;
    const std::string image = dir.File("disk.img");
    ASSERT_EQ(std::system(("cp --sparse=always '" + Volume("small.img") + "' '" + image + "'").c_str()), 0);
    const uint64_t size = std::filesystem::file_size(image);
    const std::vector<uint64_t> mft = DataClusters(image, 0), bitmap = DataClusters(image, 6);
    ASSERT_FALSE(mft.empty());
    ASSERT_FALSE(bitmap.empty());
    // A deleted file of at least three clusters in its first extent, with two sectors of its second cluster bad.
    const test::ChosenFile file = test::DeletedFileWithExtentOf(Volume("small.img"), 3);
    const test::ManifestEntry& chosen = file.entry;
    const uint64_t chosenLcn = file.lcn;
    ASSERT_GT(chosenLcn, 0u);
    const uint64_t lostAt = kClusterBytes + 512;
    // Bad: MFT record 100 (two sectors), the file's two sectors, the bitmap's first sector, the disk's last.
    const std::vector<std::pair<uint64_t, uint64_t>> bad = {
        {kPartitionStart + mft[0] * kClusterBytes + 100 * 1024, 1024},
        {kPartitionStart + bitmap[0] * kClusterBytes, 512},
        {kPartitionStart + chosenLcn * kClusterBytes + lostAt, 1024},
        {size - 512, 512}};
    std::vector<uint64_t> badSectors;
    for (const auto& [offset, length] : bad)
        for (uint64_t at = offset; at < offset + length; at += 512) badSectors.push_back(at / 512);
    std::sort(badSectors.begin(), badSectors.end());
    ASSERT_LT(bad[1].first, bad[2].first);
    test::WriteWholeFile(dir.File("failing.map"), test::MapWithBadStretches(size, bad));
    const std::string log = dir.File("reads.log");
    test::FailingDisk disk(dir, image, dir.File("failing.map"), log);
    ASSERT_TRUE(disk.Ready()) << "nbdkit and nbdfuse serve the disk";
    const std::string drive = "--drive '0=" + disk.Path() + "'";

    // The listing alone, to tell its reads from the imaging's.
    size_t mark = LineCount(log);
    ASSERT_EQ(test::RunCli(VANTREL_CLI_PATH, drive + " drives", dir).exitCode, 0);
    const std::map<uint64_t, int> byListing = ReadsOfSectors(log, mark, badSectors);

    mark = LineCount(log);
    const std::string ours = dir.File("vantrel.img");
    const test::CliRun imaged =
        test::RunCli(VANTREL_CLI_PATH, drive + " image 0 --quiet --trust-image-folder --to '" + ours + "'", dir);
    EXPECT_EQ(imaged.exitCode, 1) << imaged.err;  // done, with bad areas
    EXPECT_NE(imaged.err.find("4 bad area(s), 3.0 KiB in all"), std::string::npos) << imaged.err;
    const std::map<uint64_t, int> byImaging = ReadsOfSectors(log, mark, badSectors);

    mark = LineCount(log);
    const std::string theirs = dir.File("ddrescue.img");
    ASSERT_EQ(std::system(("ddrescue -q -d -b 512 '" + disk.Path() + "' '" + theirs + "' '" + theirs + ".map'").c_str()), 0);
    const std::map<uint64_t, int> byDdrescue = ReadsOfSectors(log, mark, badSectors);
    for (uint64_t s : badSectors) {
        EXPECT_LE(byImaging.at(s) - byListing.at(s), 2) << "sector " << s;
        EXPECT_LE(byImaging.at(s) - byListing.at(s), byDdrescue.at(s)) << "sector " << s;
    }

    // The two maps agree, both name exactly the bad sectors, and the images hold the same bytes (GNU ddrescue's
    // stops at its last rescued byte; Vantrel's is as long as the disk).
    EXPECT_EQ(std::system(("ddrescuelog -q -p '" + theirs + ".map' '" + ours + ".map'").c_str()), 0);
    std::string listed;
    for (uint64_t s : badSectors) listed += std::to_string(s) + "\n";
    EXPECT_EQ(test::CommandOutput("ddrescuelog -l- -b 512 '" + ours + ".map'"), listed);
    EXPECT_EQ(std::filesystem::file_size(ours), size);
    EXPECT_EQ(std::system(("cmp -s -n " + std::to_string(std::filesystem::file_size(theirs)) + " '" + ours + "' '" +
                           theirs + "'").c_str()), 0);

    // From the image and its map (found beside it): the file on the bad sectors tells exactly what it lost;
    // every other deleted file comes back as the sample maker wrote it.
    const test::CliRun restored = test::RunCli(
        VANTREL_CLI_PATH,
        "--drive '0=" + ours + "' restore 1 --deleted-only --quiet --trust-restore-folder --to '" + dir.File("out") + "'",
        dir);
    EXPECT_EQ(restored.exitCode, 1) << restored.err;
    const std::string name = chosen.path.substr(chosen.path.rfind('/') + 1);
    EXPECT_NE(restored.err.find(name + " (1 unreadable part(s) written as zeros: 1024 byte(s) at " +
                                std::to_string(lostAt) + ")"),
              std::string::npos)
        << restored.err;
    std::vector<unsigned char> expected = test::SleuthKitContent(Volume("small.img"), chosen.record);
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(lostAt),
              expected.begin() + static_cast<std::ptrdiff_t>(lostAt + 1024), 0);
    EXPECT_EQ(test::ReadWholeFile(dir.File("out/0/" + chosen.path)), expected);
    int whole = 0;
    for (const test::ManifestEntry& e : test::ReadManifest(Volume("small.img") + ".manifest.tsv")) {
        const std::string path = dir.File("out/0/" + e.path);
        if (!e.deleted || e.kind == "dir" || e.record == chosen.record || !std::filesystem::exists(path)) continue;
        EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(path)), e.fnv) << e.path;
        ++whole;
    }
    EXPECT_GT(whole, 10);
}

// Stops a run when it would begin on the rest of the drive.
class StopBeforeTheRest final : public ImagingProgress {
public:
    bool KeepGoing() override { return !reachedRest_; }
    void StepStarted(ImagingStep step, uint64_t) override {
        steps_.push_back(step);
        reachedRest_ = step == ImagingStep::Everything;
    }
    std::vector<ImagingStep> steps_;

private:
    bool reachedRest_ = false;
};

// The small volume as drive `drive` of a session of its own, its drives listed.
std::unique_ptr<RecoverySession> SessionOverSmallVolume(int drive) {
    platform::DriveMap drives;
    drives.Assign(drive, Volume("small.img"));
    auto session = std::make_unique<RecoverySession>(std::move(drives));
    session->ListDrives();
    return session;
}

// Imaging the whole of the drive into dir/name, its map beside it.
ImagingRequest WholeDriveRequest(RecoverySession& session, int drive, const test::TempDir& dir, const std::string& name) {
    ImagingRequest request;
    std::string why;
    const std::optional<ImagingSource> whole = session.ImagingSourceOf(drive, 0, &why);
    EXPECT_TRUE(whole) << why;
    if (whole) request.Source = *whole;
    request.ImagePath = dir.File(name);
    request.MapPath = dir.File(name + ".map");
    request.TrustFolder = true;
    return request;
}

TEST(FailingDiskImaging, SavesTheMftAndTheDeletedFilesFirstAndEachToolGoesOnFromTheOthersMap) {
    test::TempDir dir;
    const std::string source = Volume("small.img");
    const uint64_t size = std::filesystem::file_size(source);
    const std::unique_ptr<RecoverySession> session = SessionOverSmallVolume(0);
    const ImagingRequest request = WholeDriveRequest(*session, 0, dir, "first.img");
    StopBeforeTheRest progress;
    const ImagingOutcome stopped = session->ImageDrive(request, progress);
    ASSERT_EQ(stopped.Refusal, ImagingRefusal::None) << stopped.Error;
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_FALSE(stopped.Finished);
    EXPECT_EQ(progress.steps_, (std::vector<ImagingStep>{ImagingStep::Tables, ImagingStep::MftAndMirror,
                                                         ImagingStep::ClusterBitmaps, ImagingStep::DeletedFiles,
                                                         ImagingStep::Everything}));
    EXPECT_GT(stopped.DeletedFiles, 5u);

    // What the map calls rescued: the boot sector, the MFT, its mirror's first cluster, the bitmap and every
    // deleted file's clusters; and much of the drive is still to be read.
    const RescueStatus status = StatusOfMap(request.MapPath, size);
    auto rescued = [&](uint64_t offset, uint64_t length) {
        return status.BytesWithin(offset, offset + length, kRescued) == length;
    };
    EXPECT_TRUE(rescued(0, 512));
    EXPECT_TRUE(rescued(kPartitionStart, 512));
    for (uint64_t c : DataClusters(source, 0)) EXPECT_TRUE(rescued(kPartitionStart + c * kClusterBytes, kClusterBytes)) << c;
    for (uint64_t c : DataClusters(source, 1)) EXPECT_TRUE(rescued(kPartitionStart + c * kClusterBytes, kClusterBytes)) << c;
    for (uint64_t c : DataClusters(source, 6)) EXPECT_TRUE(rescued(kPartitionStart + c * kClusterBytes, kClusterBytes)) << c;
    const std::map<uint64_t, uint64_t> extents = DeletedFileExtents(source);
    ASSERT_GT(extents.size(), 5u);
    for (const auto& [lcn, clusters] : extents)
        EXPECT_TRUE(rescued(kPartitionStart + lcn * kClusterBytes, clusters * kClusterBytes)) << "lcn " << lcn;
    EXPECT_GT(status.Bytes(kNeverTried), size / 2);
    // The rescued bytes are the source's.
    EXPECT_EQ(test::CommandOutput("cmp -n 1048576 '" + source + "' '" + request.ImagePath + "' && echo same"), "same\n");

    // GNU ddrescue goes on from Vantrel's map, and ends with the whole drive.
    ASSERT_EQ(std::system(("ddrescue -q -b 512 '" + source + "' '" + request.ImagePath + "' '" + request.MapPath + "'").c_str()), 0);
    EXPECT_EQ(std::system(("cmp -s '" + source + "' '" + request.ImagePath + "'").c_str()), 0);

    // Vantrel goes on from a map GNU ddrescue left when it stopped (here: told to read the first 8 MiB only).
    const std::string second = dir.File("second.img");
    ASSERT_EQ(std::system(("ddrescue -q -b 512 --size=8Mi '" + source + "' '" + second + "' '" + second + ".map'").c_str()), 0);
    const test::CliRun goneOn = test::RunCli(
        VANTREL_CLI_PATH, "--drive '0=" + source + "' image 0 --quiet --trust-image-folder --to '" + second + "'", dir);
    EXPECT_EQ(goneOn.exitCode, 0) << goneOn.err;
    EXPECT_NE(goneOn.err.find("Went on from the map " + second + ".map"), std::string::npos) << goneOn.err;
    EXPECT_EQ(std::system(("cmp -s '" + source + "' '" + second + "'").c_str()), 0);
    EXPECT_EQ(std::system(("ddrescuelog -q -D '" + second + ".map'").c_str()), 0);
}

// Only the deleted files chosen by their paths (as a scan of the drive lists them) are saved before the rest.
TEST(FailingDiskImaging, TheChosenDeletedFilesAloneComeBeforeTheRest) {
    test::TempDir dir;
    const std::string source = Volume("small.img");
    const uint64_t size = std::filesystem::file_size(source);
    const std::unique_ptr<RecoverySession> session = SessionOverSmallVolume(3);
    const test::ChosenFile chosen = test::DeletedFileWithExtentOf(source, 3);
    ASSERT_GT(chosen.lcn, 0u);
    const std::string folder = "3\\" + test::ExpectedSection(chosen.entry.path).substr(2);
    const std::string name = test::ExpectedKey(chosen.entry.path);
    ImagingRequest request = WholeDriveRequest(*session, 3, dir, "chosen.img");
    request.ChooseFiles = [&](const ScanResults& results) {
        std::vector<const FoundFile*> files;
        if (const FoundFile* file = results.Find(folder, name)) files.push_back(file);
        return files;
    };
    StopBeforeTheRest progress;
    const ImagingOutcome stopped = session->ImageDrive(request, progress);
    ASSERT_EQ(stopped.Refusal, ImagingRefusal::None) << stopped.Error;
    EXPECT_EQ(stopped.DeletedFiles, 1u);
    const RescueStatus status = StatusOfMap(request.MapPath, size);
    const std::map<uint64_t, uint64_t> extents = DeletedFileExtents(source);
    size_t others = 0, othersRescued = 0;
    for (const auto& [lcn, clusters] : extents) {
        const uint64_t at = kPartitionStart + lcn * kClusterBytes, bytes = clusters * kClusterBytes;
        const bool rescued = status.BytesWithin(at, at + bytes, kRescued) == bytes;
        if (lcn == chosen.lcn) {
            EXPECT_TRUE(rescued);
            continue;
        }
        ++others;
        othersRescued += rescued;
    }
    EXPECT_GT(others, 5u);
    EXPECT_LT(othersRescued, others / 2) << "the other deleted files wait for the rest";
}

TEST(FailingDiskImaging, OnePartitionAloneIsImagedAsAVolume) {
    test::TempDir dir;
    const std::string source = Volume("small.img"), volume = dir.File("volume.img");
    const test::CliRun imaged = test::RunCli(
        VANTREL_CLI_PATH, "--drive '0=" + source + "' image 0 --partition 1 --quiet --trust-image-folder --to '" + volume + "'",
        dir);
    ASSERT_EQ(imaged.exitCode, 0) << imaged.err;
    const uint64_t bytes = std::filesystem::file_size(volume);
    EXPECT_EQ(bytes, std::filesystem::file_size(source) - kPartitionStart);
    EXPECT_EQ(std::system(("cmp -s -n " + std::to_string(bytes) + " -i " + std::to_string(kPartitionStart) + ":0 '" +
                           source + "' '" + volume + "'").c_str()), 0);
    // The volume's deleted files, listed from the volume image as from the disk.
    const test::CliRun fromDisk = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + source + "' scan 1 --deleted-only --quiet", dir);
    const test::CliRun fromVolume = test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + volume + "' scan 1 --deleted-only --quiet", dir);
    ASSERT_EQ(fromVolume.exitCode, 0) << fromVolume.err;
    EXPECT_EQ(fromVolume.out, fromDisk.out);
}

TEST(FailingDiskImaging, AnImageThatWouldHarmTheSourceOrAnotherFileIsRefused) {
    test::TempDir dir;
    const std::string source = dir.File("disk.img");
    ASSERT_EQ(std::system(("cp --sparse=always '" + Volume("small.img") + "' '" + source + "'").c_str()), 0);
    test::WriteWholeFile(dir.File("taken.img"), "a file of the user's");
    test::WriteWholeFile(dir.File("orphan.map"), "0x0 ?\n0x0 0x100 +\n");
    test::WriteWholeFile(dir.File("image.img"), "");
    test::WriteWholeFile(dir.File("image.img.map"), "this is no map\n");
    struct Case {
        std::string args, said;
    } cases[] = {
        {"--to '" + source + "'", "is the drive being read"},
        {"--to '" + dir.File("taken.img") + "'", "exists and has no map"},
        {"--to '" + dir.File("none.img") + "' --map '" + dir.File("orphan.map") + "'", "but its image"},
        {"--to '" + dir.File("image.img") + "'", "cannot be read: line 1"},
        {"--to '" + dir.File("x.img") + "' --map '" + dir.File("x.img") + "'", "are one file"},
        {"--partition 2 --to '" + dir.File("y.img") + "'", "partition 2 is not listed on drive 0"},
    };
    const std::string before = test::CommandOutput("md5sum '" + source + "' '" + dir.File("taken.img") + "'");
    for (const Case& c : cases) {
        const test::CliRun run =
            test::RunCli(VANTREL_CLI_PATH, "--drive '0=" + source + "' image 0 --quiet --trust-image-folder " + c.args, dir);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.args << ": " << run.err;
    }
    EXPECT_EQ(test::CommandOutput("md5sum '" + source + "' '" + dir.File("taken.img") + "'"), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.img")));
}

}  // namespace
}  // namespace vantrel
