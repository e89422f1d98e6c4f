#pragma once
// What outlives a scan: the partition it read, the MFT image and the found
// files. The restore reads the files' records in the image.
#include <cstdint>

#include "disk/partition_reader.h"
#include "ntfs/mft_image.h"
#include "ntfs/mft_records.h"
#include "ntfs/scan_results.h"

namespace vantrel {

// Record positions stored in Results refer into Image.
struct ScanSession {
    SelectedPartition ScannedPartition;  // with the volume's own sizes
    MftImage Image;
    MftRecordIndex Index;  // where each record lies in Image
    ScanResults Results;

    MftRecords Records() { return MftRecords{Image, ScannedPartition.Geometry.BytesPerRecord, Index}; }
};

}  // namespace vantrel
