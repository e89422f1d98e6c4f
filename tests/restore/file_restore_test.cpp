#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

#include "restore/file_preview_bytes.h"
#include "restore/file_restore.h"
#include "restore/restore_names.h"
#include "restore/restore_run.h"
#include "support/record_builder.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using test::RecordBuilder;

// A disk in memory whose cluster c holds bytes (c * 31 + i) & 0xFF, a session
// whose partition starts at sector 0, and a restore folder.
class RestoreTest : public ::testing::Test {
protected:
    static constexpr int kClusters = 4096;  // 16 MiB

    RestoreTest() : disk_(std::make_shared<std::vector<unsigned char>>(size_t{kClusters} * 4096)) {
        for (size_t i = 0; i < disk_->size(); ++i) (*disk_)[i] = Expected(i / 4096, i % 4096);
        platform::DriveMap map;
        map.AssignMemory(0, disk_);
        disks_ = std::make_unique<SectorAccess>(std::move(map));
        // A partition larger than the disk.
        session_.ScannedPartition = SelectedPartition{"0", PartitionGeometry{0, kClusters * 64, 512, 4096, 1024}};
    }

    static unsigned char Expected(size_t cluster, size_t offset) {
        return static_cast<unsigned char>(cluster * 31 + offset);
    }

    // Stores one record and answers the found file it holds.
    FoundFile Store(const std::vector<unsigned char>& record) {
        session_.Image = test::ImageOf({record});
        return FoundFile{"x", 0, 1, {}};
    }

    // Restores into an empty place: a file of the same name from an earlier
    // call is removed first (a restore never writes over one).
    FileRestoreResult Restore(const FoundFile& file, const std::string& name = "out.bin",
                              std::function<bool()> keepGoing = [] { return true; }) {
        std::error_code ec;
        if (!RestoreName(name).empty()) std::filesystem::remove(dir_.File(RestoreName(name)), ec);
        return RestoreFile(session_, *disks_, file, dir_.Path().string(), name, "File7", keepGoing);
    }

    std::vector<unsigned char> Clusters(std::initializer_list<std::pair<size_t, size_t>> runs, size_t size) {
        std::vector<unsigned char> out;
        for (auto [lcn, length] : runs)
            for (size_t c = lcn; c < lcn + length; ++c)
                for (size_t i = 0; i < 4096; ++i) out.push_back(c < kClusters ? Expected(c, i) : 0);
        out.resize(std::min(out.size(), size));
        return out;
    }

    std::vector<unsigned char> Written(const std::string& name = "out.bin") {
        return test::ReadWholeFile(dir_.File(name));
    }

    std::shared_ptr<std::vector<unsigned char>> disk_;
    std::unique_ptr<SectorAccess> disks_;
    ScanSession session_;
    test::TempDir dir_;
};

TEST_F(RestoreTest, RunsAreCutAtTheRealSize) {
    struct Case {
        const char* what;
        int64_t size;
        std::vector<unsigned char> runList;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"5000 bytes in one run of 2", 5000, {0x11, 0x02, 0x20, 0x00}, Clusters({{32, 2}}, 5000)},
        {"8192 bytes in two runs of 1", 8192, {0x11, 0x01, 0x20, 0x11, 0x01, 0x10, 0x00}, Clusters({{32, 1}, {48, 1}}, 8192)},
        {"5000 bytes in three runs of 1", 5000, {0x11, 0x01, 0x20, 0x11, 0x01, 0x10, 0x11, 0x01, 0x10, 0x00},
         Clusters({{32, 1}, {48, 1}, {64, 1}}, 5000)},
        {"a run longer than one read block", 9 << 20, {0x12, 0x00, 0x09, 0x10, 0x00},
         Clusters({{16, 0x900}}, 9 << 20)},
    };
    for (const auto& c : cases) {
        auto value = Store(RecordBuilder().FileName(5, u"x").NonResidentData(c.size, c.runList).End().OnDisk());
        auto result = Restore(value);
        EXPECT_EQ(result.Status, RestoreStatus::Restored) << c.what;
        EXPECT_EQ(result.UnreadableRuns, 0) << c.what;
        EXPECT_TRUE(Written() == c.expected) << c.what;
    }
}

// Clusters that all read as zeros (a disk that discarded them after the
// delete) make the file damaged; a sparse file, or one whose bytes are
// there, is not; nor is the zero tail of a last cluster the file does not hold.
TEST_F(RestoreTest, ClustersThatReadAsZerosAreSaid) {
    struct Case {
        const char* what;
        int64_t size;
        std::vector<unsigned char> runList;
        size_t nonZeroAt;  // in clusters 100 and 101, else zeros; SIZE_MAX for none
        bool zeros;
    } cases[] = {
        {"two zero clusters", 8192, {0x11, 0x02, 0x64, 0x00}, SIZE_MAX, true},
        {"zero bytes but the tail it does not hold", 4196, {0x11, 0x02, 0x64, 0x00}, 4196, true},
        {"one byte of data among zeros", 8192, {0x11, 0x02, 0x64, 0x00}, 5000, false},
        {"all sparse", 8192, {0x01, 0x02, 0x00}, SIZE_MAX, false},
        {"its own bytes", 8192, {0x11, 0x02, 0x20, 0x00}, SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        std::fill(disk_->begin() + 100 * 4096, disk_->begin() + 102 * 4096, 0);
        if (c.nonZeroAt != SIZE_MAX) (*disk_)[100 * 4096 + c.nonZeroAt] = 7;
        auto result = Restore(Store(RecordBuilder().FileName(5, u"x").NonResidentData(c.size, c.runList).End().OnDisk()));
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << c.what;
        EXPECT_EQ(result.ReadAsZeros, c.zeros) << c.what;
        EXPECT_EQ(IsDamaged(FoundFile{"x", 0, c.size, {}}, result), c.zeros) << c.what;
    }
}

TEST_F(RestoreTest, UnreadableRunIsWrittenAsZerosAndReported) {
    // 10000 bytes in runs of 1 cluster at 32, past the disk's end, and 48.
    auto value = Store(RecordBuilder()
                           .FileName(5, u"x")
                           .NonResidentData(10000, {0x11, 0x01, 0x20, 0x31, 0x01, 0x00, 0x00, 0x01,
                                                    0x31, 0x01, 0x10, 0x00, 0xFF, 0x00})
                           .End()
                           .OnDisk());
    auto result = Restore(value);
    ASSERT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_EQ(result.UnreadableRuns, 1);
    auto written = Written();
    ASSERT_EQ(written.size(), 10000u);
    auto first = Clusters({{32, 1}}, 4096);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), written.begin()));
    EXPECT_TRUE(std::all_of(written.begin() + 4096, written.begin() + 8192, [](unsigned char b) { return b == 0; }));
    auto third = Clusters({{48, 1}}, 1808);
    EXPECT_TRUE(std::equal(third.begin(), third.end(), written.begin() + 8192));
}

TEST_F(RestoreTest, SparseRunIsZerosAndTheRunsAfterItFollow) {
    auto value = Store(
        RecordBuilder().FileName(5, u"x").NonResidentData(3 * 4096, {0x11, 0x01, 0x20, 0x01, 0x01, 0x11, 0x01, 0x10, 0x00}).End().OnDisk());
    ASSERT_EQ(Restore(value).Status, RestoreStatus::Restored);
    auto expected = Clusters({{32, 1}}, 4096);
    expected.resize(8192, 0);
    auto last = Clusters({{48, 1}}, 4096);
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_TRUE(Written() == expected);
}

TEST_F(RestoreTest, NothingLongerThanThePartition) {
    session_.ScannedPartition.Geometry.SectorCount = 100 * 8;
    // A real size of 2^62 and a sparse run of 2^31 - 1 clusters.
    auto value = Store(RecordBuilder()
                           .FileName(5, u"x")
                           .NonResidentData(int64_t{1} << 62, {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00})
                           .End()
                           .OnDisk());
    ASSERT_EQ(Restore(value).Status, RestoreStatus::Restored);
    EXPECT_EQ(Written().size(), 100u * 4096);
}

TEST_F(RestoreTest, ResidentFileIsWrittenWithoutReadingTheDisk) {
    std::vector<unsigned char> bytes(300);
    std::iota(bytes.begin(), bytes.end(), 0);
    disk_->clear();  // any disk read would fail now
    auto value = Store(RecordBuilder().FileName(5, u"x").ResidentData(bytes).End().OnDisk());
    auto result = Restore(value);
    EXPECT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_EQ(result.UnreadableRuns, 0);
    EXPECT_EQ(Written(), bytes);
}

TEST_F(RestoreTest, EmptyFileComesBackEmpty) {
    for (auto record : {RecordBuilder().FileName(5, u"x").ResidentData({}).End().OnDisk(),
                        RecordBuilder().FileName(5, u"x").NonResidentData(0, {0x00}).End().OnDisk()}) {
        auto file = Store(record);
        auto result = Restore(file);
        EXPECT_EQ(result.Status, RestoreStatus::Restored);
        ASSERT_TRUE(std::filesystem::exists(result.WrittenPath));
        EXPECT_EQ(std::filesystem::file_size(result.WrittenPath), 0u);
        std::filesystem::remove(result.WrittenPath);
    }
}

TEST_F(RestoreTest, RestoredFileKeepsItsTimes) {
    auto file = Store(RecordBuilder().FileName(5, u"x").ResidentData({1, 2, 3}).End().OnDisk());
    // Modified 2019-03-05 21:46:07 UTC; created and accessed at other times.
    const int64_t modified = 131962959670000000;
    file.Times = NtfsTimes{modified - 864000000000, modified, modified + 10000000, modified + 3600 * 10000000LL};
    auto result = Restore(file);
    ASSERT_EQ(result.Status, RestoreStatus::Restored);
    auto seconds = [](std::filesystem::file_time_type t) {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(t).time_since_epoch()).count();
    };
    EXPECT_EQ(seconds(std::filesystem::last_write_time(result.WrittenPath)), 1551822367);
}

TEST_F(RestoreTest, NoRecordNoFile) {
    auto value = Store(RecordBuilder().FileName(5, u"x").End().OnDisk());
    EXPECT_EQ(Restore(value).Status, RestoreStatus::NoRecord);
    // Positions that are no record of the image: past it, in its spare last
    // record, not on a record boundary, far out.
    for (uint64_t bad : {uint64_t{1024}, uint64_t{4096}, uint64_t{12}, ~uint64_t{0} - 1023})
        EXPECT_EQ(Restore(FoundFile{"x", bad, 1, {}}).Status, RestoreStatus::NoRecord) << bad;
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out.bin")));
}

// Names Windows cannot hold are spelled out, the same on every system, and
// never lead out of the folder; a name no system takes gets the fallback.
TEST_F(RestoreTest, NamesWindowsCannotHoldAreSpelledOut) {
    auto value = Store(RecordBuilder().FileName(5, u"x").ResidentData({1, 2, 3}).End().OnDisk());
    const std::pair<std::string, std::string> cases[] = {
        {"../escape.txt", "..%2Fescape.txt"}, {"a/b", "a%2Fb"},       {"a\\b", "a%5Cb"},
        {"..", "%2E%2E"},                     {".", "%2E"},           {"c:stream", "c%3Astream"},
        {"what?.txt", "what%3F.txt"},         {"50%? off", "50%25%3F off"}, {"tab\there", "tab%09here"},
        {"dots..", "dots%2E%2E"},             {"space ", "space%20"}, {"CON", "%43ON"},
        {"nul.txt", "%6Eul.txt"},             {"com7.log", "%63om7.log"}, {"a<b>|\"*", "a%3Cb%3E%7C%22%2A"},
        {"", "File7"},                        {std::string(300, 'n'), std::string(255, 'n')},
        {"Привет мир.mp3", "Привет мир.mp3"}, {"100%.txt", "100%.txt"}, {"CONSOLE.txt", "CONSOLE.txt"},
        {"COM0", "COM0"},                     {"smile😀.txt", "smile😀.txt"},
    };
    for (const auto& [name, written] : cases) {
        std::filesystem::remove(dir_.File(written));
        auto result = Restore(value, name);
        ASSERT_EQ(result.Status, RestoreStatus::Restored) << name;
        EXPECT_EQ(result.WrittenPath, dir_.File(written)) << name;
        EXPECT_EQ(result.Renamed(), written != name) << name;
        EXPECT_EQ(Written(written), (std::vector<unsigned char>{1, 2, 3})) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "escape.txt"));
}

#ifndef _WIN32
TEST_F(RestoreTest, LinkInTheRestoreFolderIsNotFollowed) {
    test::TempDir elsewhere;
    std::string victim = elsewhere.File("victim");
    test::WriteWholeFile(victim, "keep");
    std::filesystem::create_symlink(victim, dir_.File("report.doc"));
    auto value = Store(RecordBuilder().FileName(5, u"x").ResidentData({1, 2, 3}).End().OnDisk());
    auto result = RestoreFile(session_, *disks_, value, dir_.Path().string(), "report.doc", "File7", nullptr);
    EXPECT_EQ(result.WrittenPath, dir_.File("report (2).doc"));
    EXPECT_EQ(result.RenameReasons, unsigned{kNameTaken});
    EXPECT_EQ(test::ReadWholeFile(victim), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
}
#endif

// An existing file keeps its bytes; the restored one takes the next free number.
TEST_F(RestoreTest, ExistingFileIsNeverReplaced) {
    test::WriteWholeFile(dir_.File("out.bin"), std::string(10000, 'z'));
    test::WriteWholeFile(dir_.File("out (2).bin"), "second");
    auto value = Store(RecordBuilder().FileName(5, u"x").ResidentData({7}).End().OnDisk());
    auto result = RestoreFile(session_, *disks_, value, dir_.Path().string(), "out.bin", "File7", nullptr);
    ASSERT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_EQ(result.WrittenPath, dir_.File("out (3).bin"));
    EXPECT_EQ(Written("out (3).bin"), (std::vector<unsigned char>{7}));
    EXPECT_EQ(Written().size(), 10000u);
    EXPECT_EQ(Written("out (2).bin"), (std::vector<unsigned char>{'s', 'e', 'c', 'o', 'n', 'd'}));
}

TEST_F(RestoreTest, StopEndsTheFileBeforeItsNextRun) {
    auto value = Store(RecordBuilder().FileName(5, u"x").NonResidentData(8192, {0x11, 0x01, 0x20, 0x11, 0x01, 0x10, 0x00}).End().OnDisk());
    std::string out = dir_.File("out.bin");
    auto result = Restore(value, "out.bin", [&] {
        std::error_code ec;
        return !(std::filesystem::exists(out) && std::filesystem::file_size(out, ec) >= 4096);
    });
    EXPECT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(Written().size(), 4096u);
}

// The bytes the restore reports as written add up to the file, block by block.
TEST_F(RestoreTest, WrittenBytesAreCountedForTheProgress) {
    auto file = Store(RecordBuilder().FileName(5, u"x").NonResidentData(9 << 20, {0x12, 0x00, 0x09, 0x10, 0x00}).End().OnDisk());
    uint64_t wrote = 0;
    int blocks = 0;
    auto result = RestoreFile(session_, *disks_, file, dir_.Path().string(), "out.bin", "File7", nullptr,
                              [&](uint64_t n) { wrote += n, ++blocks; });
    ASSERT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_EQ(wrote, 9u << 20);
    EXPECT_EQ(blocks, 3);  // blocks of 4 MiB
}

// A preview reads what the restore would write, into memory, up to its limit,
// and writes nothing.
TEST_F(RestoreTest, PreviewReadsTheFileStartIntoMemory) {
    auto file = Store(RecordBuilder().FileName(5, u"x").NonResidentData(10000, {0x11, 0x01, 0x20, 0x31, 0x01, 0x00, 0x00, 0x01,
                                                                                0x31, 0x01, 0x10, 0x00, 0xFF, 0x00}).End().OnDisk());
    FilePreviewBytes whole = ReadFilePreview(session_, *disks_, file, 1 << 20, nullptr);
    ASSERT_TRUE(whole.Found);
    EXPECT_TRUE(whole.Whole);
    EXPECT_TRUE(whole.Damaged);  // its second run lies past the disk's end
    ASSERT_EQ(whole.Bytes.size(), 10000u);
    auto first = Clusters({{32, 1}}, 4096);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.Bytes.begin()));

    FilePreviewBytes start = ReadFilePreview(session_, *disks_, file, 4096, nullptr);
    EXPECT_FALSE(start.Whole);
    EXPECT_FALSE(start.Damaged);  // the part read is whole
    EXPECT_TRUE(start.Bytes == first);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));

    auto resident = Store(RecordBuilder().FileName(5, u"x").ResidentData({1, 2, 3}).End().OnDisk());
    resident.RecoverablePercent = 50;
    FilePreviewBytes small = ReadFilePreview(session_, *disks_, resident, 2, nullptr);
    EXPECT_EQ(small.Bytes, (std::vector<unsigned char>{1, 2}));
    EXPECT_TRUE(small.Damaged);  // taken in part by other files, as the scan found

    EXPECT_FALSE(ReadFilePreview(session_, *disks_, Store(RecordBuilder().FileName(5, u"x").End().OnDisk()), 100, nullptr).Found);
}

TEST(RestoreNames, FolderNamesAreSafe) {
    ScanResults r;
    r.Start("0");
    auto in = [&r](size_t parent, uint64_t record, const std::string& name) {
        return r.FolderIn(parent, FolderKey{FolderKind::Record, record}, name);
    };
    const size_t docs = in(in(ScanResults::kDriveFolder, 40, "Users"), 41, "Docs");
    EXPECT_EQ(RestoreFolderNames(r, docs), (std::vector<std::string>{"0", "Users", "Docs"}));
    EXPECT_EQ(RestoreFolderNames(r, in(ScanResults::kDriveFolder, 5, ".")), (std::vector<std::string>{"0"}));
    const size_t dots = in(ScanResults::kDriveFolder, 42, "..");
    EXPECT_EQ(RestoreFolderNames(r, in(dots, 43, "x:y")), (std::vector<std::string>{"0", "%2E%2E", "x%3Ay"}));
    // A name holding a backslash is one folder, its backslash spelled out.
    EXPECT_EQ(RestoreFolderNames(r, in(ScanResults::kDriveFolder, 44, "a\\b")), (std::vector<std::string>{"0", "a%5Cb"}));
    const size_t lost = r.FolderIn(ScanResults::kDriveFolder, FolderKey{FolderKind::LostFiles, 0}, {});
    EXPECT_EQ(RestoreFolderNames(r, lost), (std::vector<std::string>{"0", "Lost files"}));
}

// The names planned for one folder: numbered before the extension without
// limit, distinct letter case aside, shortened to the target's length with
// their extension kept, and said why.
TEST(RestoreNames, NamesPlannedForOneFolder) {
    EXPECT_EQ(NumberedName("Budget.xlsx", 2), "Budget (2).xlsx");
    EXPECT_EQ(NumberedName(".bashrc", 3), ".bashrc (3)");
    EXPECT_EQ(NumberedName("archive.tar.gz", 2), "archive.tar (2).gz");
    EXPECT_EQ(NumberedName("no extension", 1000), "no extension (1000)");

    FolderNamePlan plan(255);
    EXPECT_EQ(plan.Next("Budget.xlsx", "File1").Name, "Budget.xlsx");
    const FolderNamePlan::Planned second = plan.Next("budget.XLSX", "File2");
    EXPECT_EQ(second.Name, "budget (2).XLSX");
    EXPECT_EQ(second.Reasons, unsigned{kNameTaken});
    for (int n = 3; n <= 1002; ++n) EXPECT_EQ(plan.Next("Budget.xlsx", "F").Name, "Budget (" + std::to_string(n) + ").xlsx");
    EXPECT_EQ(plan.Next("", "File7").Name, "File7");
    EXPECT_EQ(plan.Next("what?", "F").Name, "what%3F");
    EXPECT_EQ(plan.Next("what?", "F").Reasons, unsigned{kNameNotForWindows | kNameTaken});

    FolderNamePlan narrow(60);
    const FolderNamePlan::Planned cut = narrow.Next(std::string(100, 'a') + ".jpeg", "F");
    EXPECT_EQ(cut.Name, std::string(55, 'a') + ".jpeg");
    EXPECT_EQ(cut.Reasons, unsigned{kNameTooLong});
    EXPECT_EQ(narrow.Next(std::string(100, 'a') + ".jpeg", "F").Name, std::string(51, 'a') + " (2).jpeg");
    // UTF-8 characters are cut whole; a cut never leaves a trailing dot or space.
    std::string greek;
    for (int i = 0; i < 40; ++i) greek += "\xCE\xB1";  // α, 2 bytes
    EXPECT_EQ(narrow.Next(greek, "F").Name.size(), 60u);
    EXPECT_EQ(narrow.Next(std::string(58, 'b') + ". " + std::string(12, 'c'), "F").Name, std::string(58, 'b'));
    // Bytes that are no UTF-8 (a lone run of continuation bytes) are cut a byte at a time, never all at once.
    const std::string stray = "%" + std::string(100, '\xBF') + "43ON";
    const std::string cutStray = FolderNamePlan(40).Next(stray, "F").Name;
    EXPECT_EQ(cutStray, "%" + std::string(39, '\xBF'));
    // The target refused a length: later names are an eighth shorter, never below the shortest limit.
    narrow.Shorten(std::string(56, 'x'));
    EXPECT_EQ(narrow.Limit(), 49u);
    EXPECT_EQ(narrow.Next(std::string(100, 'z'), "F").Name, std::string(49, 'z'));
    narrow.Shorten(std::string(41, 'x'));
    EXPECT_EQ(narrow.Limit(), FolderNamePlan::kShortestLimit);
}

}  // namespace
}  // namespace vantrel
