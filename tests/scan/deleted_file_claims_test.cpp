// Which deleted file holds the clusters two of them claim: the order of two
// writers by their records' evidence, and the judgement written into the
// results (the Recoverable figure, the files named).
#include <gtest/gtest.h>

#include "scan/cluster_bitmap.h"
#include "scan/deleted_file_claims.h"

namespace vantrel {
namespace {

// The tests check the judgement between deleted files in two layers: WhichWroteLater alone, on
// pairs of evidence, then DeletedFileClaims::Judge on whole sets of files. The Judgement fixture
// enters each file twice, as a row in the results and as a claim on byte ranges; Judge compares
// the claims and writes lowered percentages and rivals' names into the results. Files must
// therefore be added before Judge runs, and figures read after it. The last test covers the
// bitmap's listing of free clusters on its own.
constexpr uint32_t kCluster = 4096;

// The parameters stand in the order in which the evidence is consulted. A field left at 0 tells
// nothing, so a test sets only what it needs.
WriteEvidence Evidence(uint64_t lsn, int64_t changed, int64_t modified = 0, int64_t nameChanged = 0) {
    WriteEvidence e;
    e.LogSequence = lsn;
    e.Changed = changed;
    e.Modified = modified;
    e.NameChanged = nameChanged;
    return e;
}

TEST(WhichWroteLater, TakesTheFirstEvidenceThatTells) {
    struct Case {
        const char* what;
        uint16_t firstSource;
        WriteEvidence first;
        uint16_t secondSource;
        WriteEvidence second;
        LaterWriter later;
    };
    // Source 0 is the current file system, other numbers are earlier ones. Log numbers count only
    // between files of one source: in the last case 900 against 1 is passed over, and change times
    // 10 and 20 make the second file later.
    const Case cases[] = {
        {"a higher log number wins over older times", 0, Evidence(200, 10), 0, Evidence(100, 20), LaterWriter::First},
        {"equal log numbers leave it to the change time", 0, Evidence(100, 10), 0, Evidence(100, 20), LaterWriter::Second},
        {"a log number of 0 is no evidence", 0, Evidence(0, 30), 0, Evidence(100, 20), LaterWriter::First},
        {"equal change times leave it to the modification time", 0, Evidence(0, 5, 9), 0, Evidence(0, 5, 7),
         LaterWriter::First},
        {"then the times kept with the name", 0, Evidence(0, 5, 5, 1), 0, Evidence(0, 5, 5, 2), LaterWriter::Second},
        {"nothing tells", 0, Evidence(0, 5, 5, 5), 0, Evidence(0, 5, 5, 5), LaterWriter::Unknown},
        {"nothing told at all", 0, Evidence(0, 0), 0, Evidence(0, 0), LaterWriter::Unknown},
        {"the current file system is later than an earlier one", 1, Evidence(900, 90), 0, Evidence(1, 1),
         LaterWriter::Second},
        {"two earlier file systems' logs are not compared", 1, Evidence(900, 10), 2, Evidence(1, 20),
         LaterWriter::Second},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhichWroteLater(c.firstSource, c.first, c.secondSource, c.second), c.later) << c.what;
        const LaterWriter swapped = c.later == LaterWriter::First    ? LaterWriter::Second
                                    : c.later == LaterWriter::Second ? LaterWriter::First
                                                                     : LaterWriter::Unknown;
        // Swapping the arguments must swap First and Second and leave Unknown alone, so the answer
        // cannot depend on the order in which files are compared.
        EXPECT_EQ(WhichWroteLater(c.secondSource, c.second, c.firstSource, c.first), swapped) << c.what << " (swapped)";
    }
}

// Results of deleted files, each at its own record position, and their claims.
class Judgement : public ::testing::Test {
protected:
    void SetUp() override { results_.Start("0"); }

    // A deleted file of clusters [first, first + count) (all free), written at time `when`.
    void File(const std::string& name, uint64_t position, uint64_t first, uint64_t count, int64_t when,
              uint16_t source = 0, uint32_t clusterBytes = kCluster, uint64_t lostClusters = 0) {
        FoundFile file{name, position, static_cast<int64_t>((count + lostClusters) * clusterBytes), {}};
        file.Source = source;
        // The figure before judging: 4 free clusters and 4 lost ones start at 50.
        file.RecoverablePercent = SharePercent(count, count + lostClusters);
        ASSERT_TRUE(results_.Add("0\\", file));
        auto claim = std::make_unique<DeletedFileClaim>();
        claim->Evidence = Evidence(0, when);
        claim->Record = position / 1024;
        claim->ClusterBytes = clusterBytes;
        claim->TotalClusters = count + lostClusters;
        claim->LostClusters = lostClusters;
        // Ranges are kept in bytes, end excluded, so that files with different cluster sizes can
        // be compared.
        claim->Free.emplace_back(first * clusterBytes, (first + count) * clusterBytes);
        claims_.Add(source, position, std::move(claim));
    }
    // The name must have been added with File before, because the pointer from Find is
    // dereferenced unchecked.
    const FoundFile& Listed(const std::string& name) { return *results_.Find("0\\", name); }
    std::vector<std::string> Names(const std::vector<ClusterRival>& rivals) {
        std::vector<std::string> names;
        for (const ClusterRival& r : rivals) names.push_back(r.Name);
        return names;
    }

    ScanResults results_;
    DeletedFileClaims claims_;
};

TEST_F(Judgement, TheEarlierFileLosesWhatTheLaterOneTook) {
    File("old.doc", 1024, 100, 8, 10);
    File("new.doc", 2048, 104, 4, 20);
    // The oldest of the three, yet it loses nothing: time matters only where clusters are shared.
    File("apart.doc", 3072, 200, 4, 5);
    const ContestTally tally = claims_.Judge(results_);
    EXPECT_EQ(tally.Overwritten, 1u);
    EXPECT_EQ(tally.Contested, 0u);
    // Of clusters 100 to 107 the later file holds 104 to 107, which leaves 4 of 8.
    EXPECT_EQ(Listed("old.doc").RecoverablePercent, 50);
    EXPECT_EQ(Listed("new.doc").RecoverablePercent, 100);
    EXPECT_EQ(Listed("apart.doc").RecoverablePercent, 100);
    const ClusterContest* lost = results_.ContestOf(Listed("old.doc"));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(Names(lost->OverwrittenBy), std::vector<std::string>{"new.doc"});
    EXPECT_EQ(lost->OverwrittenBy[0].Record, 2u);
    EXPECT_FALSE(lost->Contested());
    // A file that lost nothing and is not contested has no entry at all, so callers must expect
    // null.
    EXPECT_EQ(results_.ContestOf(Listed("new.doc")), nullptr);
    EXPECT_EQ(results_.ContestOf(Listed("apart.doc")), nullptr);
}

TEST_F(Judgement, AChainCountsEachClusterOnceAndNamesEveryLaterWriter) {
    File("chain 1.doc", 1024, 100, 4, 10);
    File("chain 2.doc", 2048, 100, 4, 20);
    File("chain 3.doc", 3072, 102, 4, 30);
    claims_.Judge(results_);
    // Clusters 102 and 103 are claimed by both later files. Subtracting each rival's overlap
    // separately would take 6 clusters from a file of 4.
    EXPECT_EQ(Listed("chain 1.doc").RecoverablePercent, 0);
    EXPECT_EQ(Names(results_.ContestOf(Listed("chain 1.doc"))->OverwrittenBy),
              (std::vector<std::string>{"chain 2.doc", "chain 3.doc"}));
    // It loses 102 and 103 to the third file and keeps 100 and 101.
    EXPECT_EQ(Listed("chain 2.doc").RecoverablePercent, 50);
    EXPECT_EQ(Names(results_.ContestOf(Listed("chain 2.doc"))->OverwrittenBy), std::vector<std::string>{"chain 3.doc"});
    EXPECT_EQ(Listed("chain 3.doc").RecoverablePercent, 100);
}

TEST_F(Judgement, FilesNothingOrdersAreBothContestedAndKeepTheirFigure) {
    File("a.doc", 1024, 100, 4, 10);
    File("b.doc", 2048, 100, 4, 10);
    const ContestTally tally = claims_.Judge(results_);
    // The tally counts files, not pairs, so one undecided pair gives 2.
    EXPECT_EQ(tally.Contested, 2u);
    EXPECT_EQ(tally.Overwritten, 0u);
    for (const char* name : {"a.doc", "b.doc"}) {
        EXPECT_EQ(Listed(name).RecoverablePercent, 100) << name;
        const ClusterContest* contest = results_.ContestOf(Listed(name));
        ASSERT_NE(contest, nullptr) << name;
        EXPECT_EQ(Names(contest->ContestedWith), std::vector<std::string>{name[0] == 'a' ? "b.doc" : "a.doc"});
    }
}

TEST_F(Judgement, ClustersAlreadyLostAreNotCountedTwice) {
    // 4 clusters of 8 already in use; the other 4 taken by a later file.
    File("old.doc", 1024, 100, 4, 10, 0, kCluster, 4);
    File("new.doc", 2048, 100, 4, 20);
    claims_.Judge(results_);
    // The loss is added to the 4 clusters already gone and measured against all 8, so 50 falls to
    // 0.
    EXPECT_EQ(Listed("old.doc").RecoverablePercent, 0);
}

TEST_F(Judgement, AnEarlierFileSystemsLargerClusterPartlyTakenIsLost) {
    // 16 KiB clusters 10..11 of an earlier file system; a current file takes one 4 KiB cluster of the first.
    File("earlier.doc", 1024, 10, 2, 50, 1, 16384);
    // Cluster 41 of 4 KiB starts at byte 167,936, inside the 16 KiB cluster 10, which spans
    // 163,840 to 180,224. Its time of 1 is lower than the other file's 50, but the current file
    // system still wins.
    File("current.doc", 2048, 41, 1, 1);
    claims_.Judge(results_);
    // One 4 KiB piece spoils the whole 16 KiB cluster, so 1 of 2 remains, not 7 of 8.
    EXPECT_EQ(Listed("earlier.doc").RecoverablePercent, 50);
    EXPECT_EQ(Listed("current.doc").RecoverablePercent, 100);
    EXPECT_EQ(results_.ContestOf(Listed("earlier.doc"))->OverwrittenBy[0].Source, 0);
}

TEST_F(Judgement, ClaimedJoinsEveryFilesStretches) {
    File("a.doc", 1024, 100, 4, 10);
    File("b.doc", 2048, 102, 4, 20);
    File("c.doc", 3072, 300, 1, 30);
    const JoinedStretches claimed = claims_.Claimed();
    // [100, 104) and [102, 106) join into 6 clusters, and cluster 300 stands apart. Size is in
    // bytes, and no judging is needed first.
    EXPECT_EQ(claimed.Count(), 2u);
    EXPECT_EQ(claimed.Size(), 7u * kCluster);
}

TEST(ClusterBitmapFree, ListsTheFreeStretchesOfARun) {
    // Clusters 0-7 in use, 8-15 free, 16-19 in use, 20-23 free, past 24 none.
    ClusterBitmap bitmap(std::vector<unsigned char>{0xFF, 0x00, 0x0F});
    std::vector<std::pair<uint64_t, uint64_t>> free;
    // The run reaches from -2 to 27 and is cut to the bitmap's 0 to 23; clusters outside it are
    // not reported as free.
    bitmap.AppendFree(-2, 30, free);
    EXPECT_EQ(free, (std::vector<std::pair<uint64_t, uint64_t>>{{8, 16}, {20, 24}}));
    // AppendFree adds to the list it is given, so the list is emptied between calls.
    free.clear();
    bitmap.AppendFree(10, 3, free);
    EXPECT_EQ(free, (std::vector<std::pair<uint64_t, uint64_t>>{{10, 13}}));
    free.clear();
    bitmap.AppendFree(0, 8, free);
    EXPECT_TRUE(free.empty());
}

}  // namespace
}  // namespace vantrel
