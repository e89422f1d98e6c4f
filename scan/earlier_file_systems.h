#pragma once
// The deep scan's stage, after the four steps: the whole partition is read
// once, in large sequential reads, and every MFT record lying outside the
// current MFT is kept (see mft_record_search.h). Those records are grouped by
// the MFT they came from (earlier_mft_groups.h), and the folders and files of
// each group are listed as a scan lists the current MFT's, under a top
// folder of their own: "Earlier file system", numbered from the second on.
// Their files count as deleted; how much of each can be recovered is told by
// the current volume's cluster bitmap (clusters the new file system took are
// lost). A skip ends the read and lists what was found; a stop ends it all.
#include <cstdint>
#include <vector>

#include "disk/sector_access.h"
#include "scan/cluster_bitmap.h"
#include "scan/deleted_file_claims.h"
#include "scan/scan_pacer.h"
#include "scan/scan_session.h"
#include "util/mask_matcher.h"

namespace vantrel {

// Bytes [Begin, End) of the partition.
struct ByteRange {
    uint64_t Begin = 0;
    uint64_t End = 0;
};

struct EarlierFileSystemsFound {
    size_t FileSystems = 0;  // with files listed
    uint64_t Records = 0;    // records found outside the current MFT
    int64_t FilesExamined = 0;
};

// currentMft: where the current MFT's records lie (none when it was not
// found). bitmap: the current volume's, null when it could not be read.
// claims, when given, gathers what each file listed claims of the volume.
EarlierFileSystemsFound ListEarlierFileSystems(ScanSession& session, SectorAccess& disks,
                                               const std::vector<ByteRange>& currentMft, const ClusterBitmap* bitmap,
                                               const util::NameFilter& filter, ScanPacer& pacer,
                                               DeletedFileClaims* claims = nullptr);

}  // namespace vantrel
