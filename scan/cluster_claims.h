#pragma once
// The clusters that the records in use of a volume claim: every run of every
// non-resident attribute of every record in use (base and extension records
// alike), gathered as the survey passes the records, so nothing more is read.
// Held as joined intervals: a volume's files lie in far fewer stretches than
// it has clusters.
//
// The cluster bitmap normally says the same. After a quick format it need
// not: the new volume's bitmap can keep bits that none of its records stands
// behind, and the files of the earlier file system under those bits are
// whole. What both the bitmap and a record say is taken is taken.
#include <cstdint>

#include "base/joined_stretches.h"
#include "format/run_list.h"
#include "scan/cluster_bitmap.h"

namespace vantrel {

class ClusterClaims {
public:
    // Claims [first, first + count).
    void Add(uint64_t first, uint64_t count) { claimed_.Add(first, count); }
    // Every run of a non-resident attribute of the record (fix-ups applied).
    void AddRecord(const unsigned char* record, uint32_t recordSize);
    bool Claims(uint64_t cluster) const { return claimed_.Contains(cluster); }
    // Stretches of claimed clusters, joined.
    size_t Stretches() const { return claimed_.Count(); }

    // The bitmap with every bit cleared that no claim stands behind.
    ClusterBitmap OnlyClaimed(const ClusterBitmap& bitmap) const;

private:
    JoinedStretches claimed_;
};

}  // namespace vantrel
