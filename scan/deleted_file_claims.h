#pragma once
// The clusters each listed deleted file claims, gathered while Step 4 and the
// deep scan list the files (from the runs they decode anyway, nothing more is
// read), and the judgement of the clusters two of them claim.
//
// A deleted file's clusters are free in the cluster bitmap; when another file
// was written into them and deleted too, both claim them and the bitmap says
// nothing. The later writer holds them: the earlier file's bytes are gone
// there. Which wrote later is told, in order, by the $LogFile sequence number
// each record's header keeps (the volume's log numbers its changes upwards),
// then by the times the record keeps, then, for a file of an earlier file
// system, by the current file system being the later one. Where nothing
// tells, both files are contested.
//
// Only the clusters the bitmap marks free are kept per file: a cluster in use
// is lost to every deleted file alike. They are kept as byte stretches of the
// partition, so that files of earlier file systems with other cluster sizes
// meet the current ones.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/joined_stretches.h"
#include "results/scan_results.h"

namespace vantrel {

// What a record tells of when its file was last written. 0: not told.
struct WriteEvidence {
    uint64_t LogSequence = 0;  // the record header's $LogFile sequence number (Windows sets it; ntfs-3g leaves 0)
    int64_t Changed = 0;       // $STANDARD_INFORMATION: the record's last change
    int64_t Modified = 0;      // $STANDARD_INFORMATION: the data's last change
    int64_t NameChanged = 0;   // the same two, kept with $FILE_NAME
    int64_t NameModified = 0;
};

// Which of two files wrote last, by their evidence and the file systems they
// belong to (0: the current one; n: the n-th earlier one a deep scan found).
enum class LaterWriter { First, Second, Unknown };
LaterWriter WhichWroteLater(uint16_t firstSource, const WriteEvidence& first, uint16_t secondSource,
                            const WriteEvidence& second);

// One deleted file's claim, as its listing found it.
struct DeletedFileClaim {
    WriteEvidence Evidence;
    uint64_t Record = 0;         // its record number, in its own file system
    uint32_t ClusterBytes = 0;   // its file system's cluster size
    uint64_t TotalClusters = 0;  // every cluster its data needs, those no record describes any more too
    uint64_t LostClusters = 0;   // of those, in use now or described by no record
    // Its clusters the bitmap marks free, as byte stretches [begin, end) of the partition.
    std::vector<std::pair<uint64_t, uint64_t>> Free;
};

// What the judgement found.
struct ContestTally {
    size_t Overwritten = 0;  // files that lost clusters to a later writer
    size_t Contested = 0;    // files sharing clusters with one whose order cannot be told
    bool Cut = false;        // too many overlaps to judge them all (a volume of nonsense runs)
};

class DeletedFileClaims {
public:
    // The file of this source whose record lies at recordPosition in its
    // image. The claim is kept as it was made (on the thread that decoded
    // the file): the scan's own thread only notes it.
    void Add(uint16_t source, uint64_t recordPosition, std::unique_ptr<DeletedFileClaim> claim);
    // Room for this many more files' claims, made at once.
    void Reserve(size_t files);
    size_t Files() const { return files_.size(); }
    // Every byte stretch of the partition some deleted file claims, joined.
    JoinedStretches Claimed() const;

    // Finds the clusters two or more files claim, gives each to its later
    // writer, and writes what was found into the results: the Recoverable
    // figure of each file that lost clusters, and the contest of each file
    // that lost or shares some.
    ContestTally Judge(ScanResults& results) const;

private:
    struct File {
        uint16_t Source;
        uint64_t Position;
        std::unique_ptr<DeletedFileClaim> Claim;
    };
    std::vector<File> files_;
};

}  // namespace vantrel
