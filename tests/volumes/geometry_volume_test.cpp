// The scan and the restore on real NTFS volumes of every cluster size, of
// 4096-byte sectors and with a fragmented MFT, made by mkntfs and libntfs-3g
// (tests/volumes/make_geometry_volumes.sh). Judged by the maker's manifest, by The
// Sleuth Kit where it reads the volume (clusters up to 64 KiB), and by
// ntfs-3g's ntfsundelete beyond that.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "partitions/partition_discovery.h"
#include "scan/deleted_file_scan.h"
#include "restore/file_restore.h"
#include "support/sample_volume.h"
#include "support/scripted_prompt.h"
#include "support/temp_dir.h"
#include "support/volume_scan.h"

namespace vantrel {
namespace {

std::string VolumePath(const std::string& name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name + ".img"; }

// The Sleuth Kit's ils: the records it finds unallocated.
std::set<uint64_t> SleuthKitFreeRecords(const std::string& image) {
    std::set<uint64_t> out;
    std::istringstream lines(test::CommandOutput("ils -o " + std::to_string(test::kSampleStartSector) + " '" + image + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        size_t bar = line.find('|');
        if (bar == std::string::npos || line.compare(bar, 3, "|f|") != 0) continue;
        out.insert(std::stoull(line.substr(0, bar)));
    }
    return out;
}

// ntfsundelete's list of deleted files with names: their record numbers.
std::set<uint64_t> NtfsUndeleteRecords(const std::string& partition) {
    std::set<uint64_t> out;
    std::istringstream lines(test::CommandOutput("ntfsundelete -s -f '" + partition + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint64_t record = 0;
        std::string flags;
        if (!(fields >> record >> flags) || flags.empty() || flags[0] != 'F') continue;
        if (line.find("<none>") == std::string::npos) out.insert(record);
    }
    return out;
}

using test::Scan;
using test::Scanned;

// The modification time The Sleuth Kit's istat gives a record, in seconds since 1970.
std::optional<int64_t> SleuthKitModified(const std::string& image, uint64_t record) {
    std::istringstream lines(test::CommandOutput("istat -o " + std::to_string(test::kSampleStartSector) + " '" + image +
                                                 "' " + std::to_string(record)));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("File Modified:", 0) != 0) continue;
        std::tm fields{};
        if (!strptime(line.c_str() + line.find('\t') + 1, "%Y-%m-%d %H:%M:%S", &fields)) return std::nullopt;
        return static_cast<int64_t>(timegm(&fields));  // the first one: $STANDARD_INFORMATION's
    }
    return std::nullopt;
}

int64_t ModifiedSeconds(const std::string& path) {
    auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
    return std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count();
}

// Every deleted file of the manifest that the scan can name is listed with its
// size, and restores to the bytes the maker wrote, with the time it was last
// written. Answers the records listed.
std::set<uint64_t> ExpectEveryDeletedFileWhole(Scanned& s, const std::string& manifestPath) {
    std::set<uint64_t> records;
    std::set<std::string> keys;
    test::TempDir out;
    const uint32_t recordSize = s.session.ScannedPartition.Geometry.BytesPerRecord;
    size_t checked = 0;
    for (const auto& e : test::ReadManifest(manifestPath)) {
        if (!e.deleted || e.kind == "dir") continue;
        const std::string section = test::ExpectedSection(e.path), key = test::ExpectedKey(e.path);
        // The other letter case of a name, as the volume's own case table folds it.
        if (!keys.insert(section + s.session.Results.Folding().Fold(key)).second) continue;
        const FoundFile* file = s.session.Results.Find(section, key);
        EXPECT_NE(file, nullptr) << e.path;
        if (!file) continue;
        EXPECT_EQ(file->RecordPosition / recordSize, e.record) << e.path;
        EXPECT_EQ(file->Size, static_cast<int64_t>(e.size)) << e.path;
        records.insert(file->RecordPosition / recordSize);
        FileRestoreResult result = RestoreFile(s.session, *s.disks, *file, out.Path().string(), key, "File", nullptr);
        EXPECT_EQ(result.Status, RestoreStatus::Restored) << e.path;
        EXPECT_EQ(result.UnreadableRuns, 0) << e.path;
        auto bytes = test::ReadWholeFile(result.WrittenPath);
        EXPECT_EQ(bytes.size(), e.size) << e.path;
        EXPECT_EQ(test::Fnv1a64(bytes), e.fnv) << e.path;
        const int64_t unixModified = (file->Times.Modified - 116444736000000000) / 10000000;
        EXPECT_EQ(ModifiedSeconds(result.WrittenPath), unixModified) << e.path;
        std::filesystem::remove(result.WrittenPath);
        ++checked;
    }
    EXPECT_EQ(s.session.Results.FileCount(), keys.size());
    EXPECT_GT(checked, 15u);
    return records;
}

struct VolumeCase {
    const char* name;
    uint32_t cluster;
    uint32_t record;
};

class GeometryVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(GeometryVolumeTest, EveryDeletedFileIsListedAndRestoredWhole) {
    const VolumeCase& c = GetParam();
    const std::string image = VolumePath(c.name);
    test::ScriptedPrompt prompt;
    Scanned s = Scan(image, prompt);
    EXPECT_EQ(s.outcome.Mft, MftFound::ThroughBootSector);
    EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerCluster, c.cluster);
    EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerRecord, c.record);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_TRUE(s.session.Results.Folding().FromVolume());  // names compare by the volume's $UpCase
    std::set<uint64_t> records = ExpectEveryDeletedFileWhole(s, image + ".manifest.tsv");
    ASSERT_FALSE(records.empty());

    // The peers agree that each file listed is a deleted file, and on its time.
    if (c.cluster <= 65536) {
        const uint64_t first = *records.begin();
        const FoundFile* file = nullptr;
        for (const auto& section : s.session.Results.FolderPaths())
            for (const FoundFile& f : s.session.Results.Files(section))
                if (f.RecordPosition / c.record == first) file = &f;
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(SleuthKitModified(image, first), (file->Times.Modified - 116444736000000000) / 10000000);
        auto sleuthKit = SleuthKitFreeRecords(image);
        ASSERT_FALSE(sleuthKit.empty());
        for (uint64_t r : records) EXPECT_TRUE(sleuthKit.count(r)) << "record " << r;
    } else {
        auto undelete = NtfsUndeleteRecords(image + ".partition");
        ASSERT_FALSE(undelete.empty());
        for (uint64_t r : records) EXPECT_TRUE(undelete.count(r)) << "record " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, GeometryVolumeTest,
                         ::testing::Values(VolumeCase{"c512", 512, 1024}, VolumeCase{"c2048", 2048, 1024},
                                           VolumeCase{"c8192", 8192, 1024}, VolumeCase{"c65536", 65536, 1024},
                                           VolumeCase{"c131072", 131072, 1024},
                                           VolumeCase{"c2097152", 2u << 20, 1024},
                                           VolumeCase{"s4096", 4096, 4096},
                                           VolumeCase{"fragmented", 4096, 1024}, VolumeCase{"small", 4096, 1024},
                                           VolumeCase{"scripts", 4096, 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// Masks fold as the volume folds, names beyond ASCII too: on the volume of
// names in many scripts, "фото.jpg" and "ФОТО.JPG" are one name, and an ASCII
// mask finds names in any script.
TEST(VolumeNames, MasksFoldAsTheVolumeDoes) {
    test::ScriptedPrompt prompt;
    const std::string image = VolumePath("scripts");
    auto listed = [](const Scanned& s) {
        std::set<std::string> out;
        for (const std::string& section : s.session.Results.FolderPaths())
            for (const FoundFile& f : s.session.Results.Files(section)) out.insert(section + f.Name);
        return out;
    };
    const std::set<std::string> photos = listed(Scan(image, prompt, false, "*ФоТо*"));
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_TRUE(photos.count("0\\Scripts\\Фото\\фото.jpg") || photos.count("0\\Scripts\\Фото\\ФОТО.JPG"));
    const std::set<std::string> pictures = listed(Scan(image, prompt, false, "*.JPG"));
    EXPECT_TRUE(pictures.count("0\\Scripts\\資料\\日本の夏.jpg"));
    const std::set<std::string> greek = listed(Scan(image, prompt, false, "αθήνα.*"));
    EXPECT_EQ(greek, (std::set<std::string>{"0\\Scripts\\Ελληνικά\\Αθήνα.txt"}));
}

// A copy of a volume's image (sparse) that a test may damage.
class DamagedVolumeTest : public ::testing::Test {
protected:
    std::string Copy(const std::string& name) {
        const std::string copy = dir_.File(name + ".img");
        std::string command = "cp --sparse=always '" + VolumePath(name) + "' '" + copy + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return copy;
    }
    void Zero(const std::string& image, uint64_t byte, size_t count) {
        std::vector<unsigned char> zeros(count, 0);
        std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>(byte));
        io.write(reinterpret_cast<const char*>(zeros.data()), static_cast<std::streamsize>(count));
    }
    std::vector<unsigned char> Bytes(const std::string& image, uint64_t byte, size_t count) {
        std::vector<unsigned char> out(count);
        std::ifstream in(image, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(byte));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        return out;
    }
    static constexpr uint64_t kStart = uint64_t{test::kSampleStartSector} * 512;
    test::TempDir dir_;
};

TEST_F(DamagedVolumeTest, FirstSectorGoneTheBackupAtTheEndServes) {
    const std::string image = Copy("c8192");
    const uint64_t end = std::filesystem::file_size(image) - 512;
    const auto backup = Bytes(image, end, 512);
    Zero(image, kStart, 512);
    {
        // Declined: nothing is written, and the backup still tells the sizes.
        test::ScriptedPrompt prompt({false});
        Scanned s = Scan(image, prompt);
        EXPECT_EQ(prompt.questions.size(), 1u);
        EXPECT_EQ(s.outcome.Mft, MftFound::ThroughBootSector);
        EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerCluster, 8192u);
        ExpectEveryDeletedFileWhole(s, VolumePath("c8192") + ".manifest.tsv");
        EXPECT_EQ(Bytes(image, kStart, 512), std::vector<unsigned char>(512, 0));
    }
    test::ScriptedPrompt prompt({true, true});
    Scan(image, prompt);
    EXPECT_EQ(Bytes(image, kStart, 512), backup);
}

TEST_F(DamagedVolumeTest, RecordZeroGoneTheMirrorServes) {
    const std::string image = Copy("fragmented");
    // The boot sector says where the MFT begins; its first record is wiped.
    const auto boot = Bytes(image, kStart, 512);
    auto read64 = [&boot](size_t at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | boot[at + i];
        return v;
    };
    const uint64_t cluster = (uint64_t{boot[0x0B]} | uint64_t{boot[0x0C]} << 8) * boot[0x0D];
    Zero(image, kStart + read64(0x30) * cluster, 1024);
    test::ScriptedPrompt prompt;
    Scanned s = Scan(image, prompt);
    EXPECT_EQ(s.outcome.Mft, MftFound::ThroughMirror);
    ExpectEveryDeletedFileWhole(s, VolumePath("fragmented") + ".manifest.tsv");
}

TEST_F(DamagedVolumeTest, WithoutAnyBootSectorTheProbesFindTheMftAndItsSizes) {
    // 64 KiB clusters, and every boot sector gone: the probes find the MFT,
    // and record 0 tells the cluster size.
    const std::string image = Copy("probed");
    const uint64_t end = std::filesystem::file_size(image) - 512;
    Zero(image, kStart, 512);
    Zero(image, end, 512);
    test::ScriptedPrompt prompt;
    Scanned s = Scan(image, prompt);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(s.outcome.Mft, MftFound::ByProbing);
    EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerCluster, 65536u);
    // The restore reads each file's clusters at their real places.
    test::TempDir out;
    size_t checked = 0;
    for (const auto& e : test::ReadManifest(VolumePath("probed") + ".manifest.tsv")) {
        if (!e.deleted || e.kind == "dir" || e.size == 0) continue;
        const FoundFile* file = s.session.Results.Find(test::ExpectedSection(e.path), test::ExpectedKey(e.path));
        if (!file || ReadRecordHeader(s.session.Image.RecordBytes(file->RecordPosition)).Number != e.record) continue;
        FileRestoreResult result = RestoreFile(s.session, *s.disks, *file, out.Path().string(), "f", "g", nullptr);
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << e.path;
        EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(result.WrittenPath)), e.fnv) << e.path;
        std::filesystem::remove(result.WrittenPath);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

TEST_F(DamagedVolumeTest, YoungVolumeWithoutBootSectorsIsBeyondTheProbes) {
    // What the scan cannot do: a young MFT lies before the first probe.
    const std::string image = Copy("c2048");
    Zero(image, kStart, 512);
    Zero(image, std::filesystem::file_size(image) - 512, 512);
    test::ScriptedPrompt prompt;
    Scanned s = Scan(image, prompt);
    EXPECT_EQ(s.outcome.Mft, MftFound::NotFound);
    EXPECT_EQ(s.session.Results.FileCount(), 0u);
}

}  // namespace
}  // namespace vantrel
