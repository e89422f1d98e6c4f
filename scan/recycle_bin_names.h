#pragma once
// After Step 4: the files a user sent to the Windows Recycle Bin are listed
// under the folders and names they had, whether or not those folders exist
// on the volume today. In "$Recycle.Bin\<SID>\" (Vista and later), "$R<id>"
// (a file, or a folder with all it held) is named by "$I<id>" beside it; in
// "RECYCLER\<SID>\" (2000, XP), "D<drive><index><ext>" by the record of that
// index in "INFO2". The index files are read from the image and, when their
// bytes lie outside their records, from the volume; a file whose index cannot
// be read, or fails its checks, stays listed under its own name.
//
// Where two files would take the same place, both are kept: the later
// deletion keeps the name, the other gets " (2)" before its extension, and
// so on without limit.
#include "disk/partition_reader.h"
#include "scan/mft_records.h"
#include "results/scan_results.h"

namespace vantrel {

// volume: may be null (an image alone): index files outside their records are then not read.
void ListRecycledUnderOriginalNames(ScanResults& results, const MftRecords& records, PartitionReader* volume);

}  // namespace vantrel
