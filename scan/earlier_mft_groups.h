#pragma once
// The MFT records found outside the current MFT, grouped by the MFT each came
// from. A record n of an MFT whose data lies in one run sits n record sizes
// after where record 0 of that run would: records that agree on that place
// belong together. Record 0 of a former MFT, when found, tells all its runs,
// so its pieces join into one, and the former cluster size (as the probing
// of an MFT derives it). Pieces without record 0
// stand alone when they hold kSmallestFormerMft records or more; the few
// records left over (stale copies) make one group of their own. Of two
// records of one number in a group, the newer by its $LogFile sequence
// number counts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/mft_record_search.h"

namespace vantrel {

inline constexpr size_t kSmallestFormerMft = 16;

struct EarlierMftGroup {
    std::vector<size_t> Records;    // into the found records, one per record number, by number
    uint32_t ClusterBytes = 0;      // the former volume's cluster size, as its record 0 tells; 0 when not found
    uint64_t FirstOffset = 0;       // the lowest partition byte of its records
};

// Groups in the order of their first bytes on the partition. read: the
// partition's records, for the records 0 found.
std::vector<EarlierMftGroup> GroupEarlierRecords(const FoundRecords& found, uint32_t recordSize, uint32_t sectorBytes,
                                                 const RecordReader& read);

}  // namespace vantrel
