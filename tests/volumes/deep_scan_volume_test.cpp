// The deep scan on real volumes made by the sample disk maker and then
// damaged (tests/volumes/make_geometry_volumes.sh): quick-formatted with the same
// cluster size and with another, a stale copy of MFT records left in free
// space, and the MFT's first records and mirror zeroed. Judged by the
// manifest made before the damage: every file whose record survived is
// listed under "Earlier file system" and comes back with its bytes, or the
// results say it is damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "partitions/partition_discovery.h"
#include "scan/deleted_file_scan.h"
#include "restore/file_restore.h"
#include "restore/restore_run.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

std::string VolumePath(const std::string& name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name + ".img"; }

struct DeepScanned {
    std::unique_ptr<SectorAccess> disks;
    ScanSession session;
    ScanOutcome outcome;
};

DeepScanned Scan(const std::string& name, bool deep) {
    DeepScanned s;
    platform::DriveMap map;
    map.Assign(0, VolumePath(name));
    s.disks = std::make_unique<SectorAccess>(std::move(map));
    const std::vector<PartitionEntry> partitions = FindPartitions(*s.disks);
    EXPECT_EQ(partitions.size(), 1u);
    if (partitions.size() != 1) return s;
    const SelectedPartition partition = partitions[0].Selection();
    ScanEvents events;
    DeletedFileScan scan(*s.disks, events);
    ScanOptions options;
    options.ShowAllFiles = true;
    options.Deep = deep;
    s.outcome = scan.Run(OpenNtfsVolume(partition, partition.FirstSectorVolume), options, s.session);
    return s;
}

// Where a file of the manifest lies among the files of the first earlier file system.
std::string EarlierSection(const std::string& path) {
    return "0\\" + std::string(kEarlierFileSystemPathName) + "\\" + test::ExpectedSection(path).substr(2);
}

struct Judged {
    size_t listed = 0, whole = 0, saidDamaged = 0, wrongUnsaid = 0;
};

// Each file of the manifest with a record number of at least firstRecord
// (the records before it the new file system took) is looked for where the
// earlier file system kept it, restored, and compared.
Judged JudgeEarlierFiles(DeepScanned& s, const std::string& name, uint64_t firstRecord) {
    Judged j;
    test::TempDir out;
    std::set<std::string> seen;
    for (const auto& e : test::ReadManifest(VolumePath(name) + ".manifest.tsv")) {
        if (e.kind == "dir" || e.record < firstRecord) continue;
        const std::string section = EarlierSection(e.path), key = test::ExpectedKey(e.path);
        if (!seen.insert(section + s.session.Results.Folding().Fold(key)).second) continue;  // a letter-case twin
        const FoundFile* file = s.session.Results.Find(section, key);
        EXPECT_NE(file, nullptr) << e.path;
        if (!file) continue;
        ++j.listed;
        EXPECT_TRUE(file->Deleted) << e.path;
        EXPECT_EQ(file->Source, 1) << e.path;
        const FileRestoreResult result = RestoreFile(s.session, *s.disks, *file, out.Path().string(), key, "File", nullptr);
        EXPECT_EQ(result.Status, RestoreStatus::Restored) << e.path;
        const auto bytes = test::ReadWholeFile(result.WrittenPath);
        const bool same = bytes.size() == e.size && test::Fnv1a64(bytes) == e.fnv;
        if (same) ++j.whole;
        if (IsDamaged(*file, result)) ++j.saidDamaged;
        else if (!same) ++j.wrongUnsaid, ADD_FAILURE() << e.path << " came back wrong and was not said to be damaged";
        std::filesystem::remove(result.WrittenPath);
    }
    return j;
}

TEST(DeepScan, QuickFormatWithTheSameClusterSize) {
    EXPECT_EQ(Scan("formatted", false).session.Results.FileCount(), 0u);  // the new MFT knows none of them
    DeepScanned s = Scan("formatted", true);
    EXPECT_EQ(s.outcome.EarlierFileSystems, 1u);
    ASSERT_EQ(s.session.Earlier.size(), 1u);
    EXPECT_EQ(s.session.Earlier[0]->Partition.Geometry.BytesPerCluster, 4096u);
    // Once listed, the earlier records are left on the partition and read again when a restore asks.
    EXPECT_TRUE(s.session.Earlier[0]->Image.IsCompact());
    EXPECT_EQ(s.session.Earlier[0]->Image.KeptBytes(), 0u);
    const Judged j = JudgeEarlierFiles(s, "formatted", 27);
    EXPECT_GT(j.listed, 280u);
    EXPECT_GE(j.whole, j.listed - j.saidDamaged);
    EXPECT_EQ(j.wrongUnsaid, 0u);
}

TEST(DeepScan, ReformatWithAnotherClusterSize) {
    DeepScanned s = Scan("reformatted", true);
    ASSERT_EQ(s.session.Earlier.size(), 1u);
    EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerCluster, 16384u);
    // The former size, told by the folders' index blocks: record 0 and $Boot are gone.
    EXPECT_EQ(s.session.Earlier[0]->Partition.Geometry.BytesPerCluster, 4096u);
    const Judged j = JudgeEarlierFiles(s, "reformatted", 64);  // the new MFT's 64 KiB took records 16 to 63
    EXPECT_GT(j.listed, 280u);
    EXPECT_GT(j.whole, 280u);
    EXPECT_EQ(j.wrongUnsaid, 0u);
}

// A 4 GiB volume with its files across it, quick-formatted with 16 KiB clusters over 4 KiB ones. The new
// volume's bitmap marks clusters in use that none of its records claims; the earlier files under them are whole,
// and are judged so: every one of them is listed at 100 %, and comes back byte for byte.
TEST(DeepScan, ALargeReformattedVolumeJudgesEarlierFilesByWhatTheNewRecordsClaim) {
    DeepScanned s = Scan("large-reformatted", true);
    ASSERT_EQ(s.session.Earlier.size(), 1u);
    EXPECT_EQ(s.session.ScannedPartition.Geometry.BytesPerCluster, 16384u);
    EXPECT_EQ(s.session.Earlier[0]->Partition.Geometry.BytesPerCluster, 4096u);
    EXPECT_GE(s.session.ScannedPartition.Geometry.ByteSize(), (uint64_t{4} << 30) - 4096);
    const Judged j = JudgeEarlierFiles(s, "large-reformatted", 64);  // the new MFT took records 16 to 63
    EXPECT_GT(j.listed, 1400u);
    EXPECT_EQ(j.whole, j.listed);
    EXPECT_EQ(j.saidDamaged, 0u);
    EXPECT_EQ(j.wrongUnsaid, 0u);
}

TEST(DeepScan, StaleCopiesOfRecordsAreAnEarlierFileSystemOfTheirOwn) {
    DeepScanned quick = Scan("stale", false), deep = Scan("stale", true);
    EXPECT_EQ(deep.outcome.EarlierFileSystems, 1u);
    size_t earlier = 0;
    for (const std::string& section : deep.session.Results.FolderPaths())
        if (section.rfind("0\\Earlier file system\\", 0) == 0) earlier += deep.session.Results.Files(section).size();
    EXPECT_EQ(earlier, 40u);  // the 40 records copied
    EXPECT_EQ(deep.session.Results.FileCount(), quick.session.Results.FileCount() + 40);
}

// The boot sector still names the MFT, but its record 0 and the mirror are
// gone: the scan finds the MFT by probing, and every deleted file whose
// record survived is listed.
TEST(DeepScan, MftWithoutItsFirstRecordsAndMirror) {
    DeepScanned s = Scan("zeroed", true);
    std::set<std::pair<std::string, int64_t>> found;
    for (const std::string& section : s.session.Results.FolderPaths())
        for (const FoundFile& f : s.session.Results.Files(section)) found.insert({f.Name, f.Size});
    size_t deleted = 0, listed = 0;
    std::set<std::string> seen;
    for (const auto& e : test::ReadManifest(VolumePath("zeroed") + ".manifest.tsv")) {
        if (e.kind == "dir" || !e.deleted) continue;
        const std::string key = test::ExpectedSection(e.path) + s.session.Results.Folding().Fold(test::ExpectedKey(e.path));
        if (!seen.insert(key).second) continue;  // a letter-case twin: one name per folder
        ++deleted;
        listed += found.count({test::ExpectedKey(e.path), static_cast<int64_t>(e.size)});
    }
    EXPECT_GT(deleted, 25u);
    EXPECT_EQ(listed, deleted);
}

TEST(DeepScan, CommandLineListsAndRestoresEarlierFiles) {
    test::TempDir work;
    const std::string drive = "--drive '0=" + VolumePath("formatted") + "' ";
    const test::CliRun quick = test::RunCli(VANTREL_CLI_PATH, drive + "scan 1 --all-files", work);
    EXPECT_EQ(quick.out, "");
    const test::CliRun deep = test::RunCli(VANTREL_CLI_PATH, drive + "scan 1 --all-files --deep", work);
    ASSERT_EQ(deep.exitCode, 0) << deep.err;
    EXPECT_NE(deep.out.find("0\\Earlier file system\\Old Stuff\\\told 3.doc\t"), std::string::npos) << deep.out;
    EXPECT_NE(deep.err.find("Deep scan: 1 earlier file system(s) with files found."), std::string::npos) << deep.err;
    const test::CliRun restore = test::RunCli(
        VANTREL_CLI_PATH, drive + "restore 1 --deep --folder '0\\Earlier file system\\Old Stuff\\' --to '" + work.File("out") + "'",
        work);
    EXPECT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(test::ReadWholeFile(work.File("out/0/Earlier file system/Old Stuff/old 3.doc")).size(), 3u * 4096 + 100);
}

}  // namespace
}  // namespace vantrel
