// Deleted files whose clusters files written after them took, those deleted
// too: the cluster bitmap calls every such cluster free, and only the files'
// own records tell which file the bytes belong to. Volumes written by
// libntfs-3g (the sample maker's "Rewritten" folder and a volume formatted
// again over its files), judged by what the maker wrote down of which file
// took which clusters, and by The Sleuth Kit, which reads the old files'
// clusters unchecked.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "restore/restore_run.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"
#include "support/volume_scan.h"

namespace vantrel {
namespace {

std::string VolumePath(const std::string& name) { return std::string(VANTREL_GEOMETRY_VOLUMES) + "/" + name + ".img"; }

// What the maker wrote down: for each file, the files written later in its
// clusters, how many clusters they took of how many ("?" when nothing tells
// which of the two was written last).
struct Overwritten {
    std::set<std::string> later;  // names
    std::string taken;
    uint64_t clusters = 0;
};
std::map<std::string, Overwritten> ReadOverwritten(const std::string& image) {
    std::map<std::string, Overwritten> out;
    std::ifstream in(image + ".overwritten");
    std::string lost, later, taken, clusters;
    while (std::getline(in, lost, '\t') && std::getline(in, later, '\t') && std::getline(in, taken, '\t') &&
           std::getline(in, clusters)) {
        Overwritten& o = out[lost];
        o.later.insert(test::ExpectedKey(later));
        o.taken = taken;
        o.clusters = std::stoull(clusters);
    }
    return out;
}

std::set<std::string> Names(const std::vector<ClusterRival>& rivals) {
    std::set<std::string> names;
    for (const ClusterRival& r : rivals) names.insert(r.Name);
    return names;
}

class RewrittenFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prompt_ = new test::ScriptedPrompt();
        scanned_ = new test::Scanned(test::Scan(VolumePath("rewritten"), *prompt_));
        for (const auto& e : test::ReadManifest(VolumePath("rewritten") + ".manifest.tsv")) manifest_[e.path] = e;
    }
    static void TearDownTestSuite() {
        delete scanned_;
        delete prompt_;
    }
    static const FoundFile* Listed(const std::string& path) {
        return scanned_->session.Results.Find(test::ExpectedSection(path), test::ExpectedKey(path));
    }

    static test::ScriptedPrompt* prompt_;
    static test::Scanned* scanned_;
    static std::map<std::string, test::ManifestEntry> manifest_;
};
test::ScriptedPrompt* RewrittenFiles::prompt_ = nullptr;
test::Scanned* RewrittenFiles::scanned_ = nullptr;
std::map<std::string, test::ManifestEntry> RewrittenFiles::manifest_;

TEST_F(RewrittenFiles, EveryOverwrittenFileNamesItsLaterWriterAndNoIntactFileDrops) {
    const std::map<std::string, Overwritten> overwritten = ReadOverwritten(VolumePath("rewritten"));
    ASSERT_GE(overwritten.size(), 150u);
    size_t judged = 0, intact = 0;
    for (const auto& [path, made] : manifest_) {
        if (!made.deleted || made.kind == "dir") continue;
        const FoundFile* file = Listed(path);
        ASSERT_NE(file, nullptr) << path;
        const ClusterContest* contest = scanned_->session.Results.ContestOf(*file);
        // A tied pair: both contested, each naming the other, neither figure lowered.
        auto tiedWith = [&](const std::string& p) {
            for (const auto& [lost, o] : overwritten)
                if (o.taken == "?" && (lost == p || o.later.count(test::ExpectedKey(p)))) return true;
            return false;
        };
        const auto lost = overwritten.find(path);
        if (tiedWith(path)) {
            ++judged;
            ASSERT_NE(contest, nullptr) << path;
            EXPECT_TRUE(contest->Contested()) << path;
            EXPECT_EQ(contest->ContestedWith.size(), 1u) << path;
            EXPECT_EQ(file->RecoverablePercent, 100) << path;
        } else if (lost != overwritten.end()) {
            ++judged;
            const uint64_t taken = std::stoull(lost->second.taken);
            EXPECT_EQ(file->RecoverablePercent, static_cast<int>((lost->second.clusters - taken) * 100 / lost->second.clusters))
                << path;
            ASSERT_NE(contest, nullptr) << path;
            EXPECT_EQ(Names(contest->OverwrittenBy), lost->second.later) << path;
            EXPECT_FALSE(contest->Contested()) << path;
        } else {
            ++intact;
            EXPECT_EQ(file->RecoverablePercent, 100) << path;
            EXPECT_EQ(contest, nullptr) << path;
        }
    }
    EXPECT_GE(judged, 150u + 5u);
    EXPECT_GE(intact, 150u + 20u);  // the later writers themselves, the untouched files, the sample's own
    EXPECT_EQ(scanned_->outcome.Contests.Overwritten, overwritten.size() - 1);
    EXPECT_EQ(scanned_->outcome.Contests.Contested, 2u);
}

TEST_F(RewrittenFiles, TheOldFilesClustersHoldTheLaterFileAndItsRestoreIsDamaged) {
    // The Sleuth Kit reads the old file's runs unchecked: it gives the new file's bytes.
    const test::ManifestEntry& old = manifest_.at("Rewritten/old 000.doc");
    const test::ManifestEntry& later = manifest_.at("Rewritten/new 000.doc");
    EXPECT_EQ(test::Fnv1a64(test::SleuthKitContent(VolumePath("rewritten"), old.record)), later.fnv);
    const FoundFile* file = Listed(old.path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->RecoverablePercent, 0);
    test::TempDir out;
    const FileRestoreResult result =
        RestoreFile(scanned_->session, *scanned_->disks, *file, out.Path().string(), file->Name, "File", nullptr);
    ASSERT_EQ(result.Status, RestoreStatus::Restored);
    EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(result.WrittenPath)), later.fnv);
    EXPECT_TRUE(IsDamaged(*file, result, scanned_->session.Results.ContestOf(*file)));
    // The later writer comes back whole, and is not called damaged.
    const FoundFile* newer = Listed(later.path);
    ASSERT_NE(newer, nullptr);
    const FileRestoreResult whole =
        RestoreFile(scanned_->session, *scanned_->disks, *newer, out.Path().string(), newer->Name, "File", nullptr);
    EXPECT_EQ(test::Fnv1a64(test::ReadWholeFile(whole.WrittenPath)), later.fnv);
    EXPECT_FALSE(IsDamaged(*newer, whole, scanned_->session.Results.ContestOf(*newer)));
}

TEST_F(RewrittenFiles, TheCommandLineNamesTheOverwriterAndTheContest) {
    test::TempDir work;
    const std::string drive = "--drive 0='" + VolumePath("rewritten") + "' ";
    const test::CliRun json = test::RunCli(VANTREL_CLI_PATH, drive + "scan 1 --deleted-only --json", work);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::string newRecord = std::to_string(manifest_.at("Rewritten/new 000.doc").record);
    EXPECT_NE(json.out.find("\"name\": \"old 000.doc\""), std::string::npos);
    EXPECT_NE(json.out.find("\"recoverable_percent\": 0, \"deleted\": true, \"recycle_bin\": null, \"overwritten_by\": "
                            "[{\"name\": \"new 000.doc\", \"record\": " + newRecord + "}], \"contested\": false}"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"contested\": true, \"contested_with\": [{\"name\": \"tied new.doc\""), std::string::npos);

    const test::CliRun restore = test::RunCli(
        VANTREL_CLI_PATH,
        drive + "restore 1 --deleted-only --folder '0\\Rewritten\\' --to '" + work.File("out") + "'", work);
    EXPECT_NE(restore.err.find("old 000.doc (100 % of its clusters now belong to other files: overwritten by new "
                               "000.doc, deleted later)"),
              std::string::npos)
        << restore.err;
    EXPECT_NE(restore.err.find("tied old.doc (it shares clusters with tied new.doc, and nothing tells which was "
                               "written last)"),
              std::string::npos);
    EXPECT_NE(restore.err.find("chain 1.doc (100 % of its clusters now belong to other files: overwritten by chain "
                               "2.doc, chain 3.doc, deleted later)"),
              std::string::npos);
}

// A volume quick-formatted over its files, then given a file that was
// deleted again: the earlier files under that file's clusters lost them to
// it, the others did not.
TEST(RewrittenEarlierFiles, AFileOfTheNewVolumeTakesTheEarlierFilesClusters) {
    const std::string image = VolumePath("format-rewritten");
    std::set<uint64_t> written;  // the new file's clusters
    for (const test::SampleExtent& e : test::ReadExtents(image + ".after-format"))
        for (uint64_t c = 0; c < e.clusters; ++c) written.insert(e.lcn + c);
    ASSERT_FALSE(written.empty());
    std::map<uint64_t, std::set<uint64_t>> clustersOf;  // earlier record -> its clusters
    for (const test::SampleExtent& e : test::ReadExtents(image))
        for (uint64_t c = 0; c < e.clusters; ++c) clustersOf[e.record].insert(e.lcn + c);

    test::ScriptedPrompt prompt;
    const test::Scanned s = test::Scan(image, prompt, false, "*.*", true);

    const FoundFile* after = s.session.Results.Find("0\\", "after format.bin");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->RecoverablePercent, 100);
    size_t taken = 0, untouched = 0;
    for (const auto& e : test::ReadManifest(image + ".manifest.tsv")) {
        if (e.kind == "dir" || !clustersOf.count(e.record)) continue;
        const FoundFile* file = s.session.Results.Find(
            "0\\" + std::string(kEarlierFileSystemPathName) + "\\" + test::ExpectedSection(e.path).substr(2),
            test::ExpectedKey(e.path));
        if (!file) continue;  // its record lies where the new volume's records are
        const std::set<uint64_t>& own = clustersOf[e.record];
        size_t under = 0;
        for (uint64_t c : own) under += written.count(c);
        const ClusterContest* contest = s.session.Results.ContestOf(*file);
        if (under > 0) {
            ++taken;
            EXPECT_LE(file->RecoverablePercent, static_cast<int>((own.size() - under) * 100 / own.size())) << e.path;
            ASSERT_NE(contest, nullptr) << e.path;
            EXPECT_EQ(Names(contest->OverwrittenBy), std::set<std::string>{"after format.bin"}) << e.path;
        } else {
            ++untouched;
            EXPECT_TRUE(!contest || !Names(contest->OverwrittenBy).count("after format.bin")) << e.path;
        }
    }
    EXPECT_GT(taken, 3u);
    EXPECT_GT(untouched, 100u);
}

}  // namespace
}  // namespace vantrel
