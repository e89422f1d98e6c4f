#pragma once
// Step 2 when the volume tells where its MFT lies: the MFT's clusters, read
// once, in the order they lie on the disk, in large reads, each to its place
// in the image: the image is the MFT as a file, record n at n times the
// record size. The reads run on a thread of their own; meanwhile the scan's
// thread surveys each record as soon as the image holds it and every record
// before it, and reads the deleted files' records listed so far for Step 4.
//
// When the disk order of the MFT's pieces is their order in the file (an MFT
// in one piece, or grown towards the end of the disk), the image is compact:
// the reads land in a few buffers used in turn, and the survey keeps the
// records the results need as it passes; an existing file's record (listed
// when every file is) is read again from the disk if a restore asks for it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/early_file_readings.h"
#include "scan/mft_image.h"
#include "scan/mft_location.h"
#include "scan/mft_survey.h"
#include "scan/scan_pacer.h"

namespace vantrel {

// The MFT found by the volume's own description is read in pieces of this size.
inline constexpr uint64_t kMftReadBytes = 8u << 20;
// How many reads of the MFT a compact image's buffers hold at once (the disk
// fills some while the scan surveys another), and their size: smaller than
// a whole image's reads, since the buffers are memory the scan takes.
inline constexpr size_t kMftReadBuffers = 4;
inline constexpr uint64_t kCompactMftReadBytes = 2u << 20;

struct MftReadPlan {
    struct Read {
        uint64_t VolumeByte, ImageOffset, Bytes;
    };
    // The image's pieces in image order: a read (by its number), or bytes
    // with nothing to read (sparse runs; what the runs do not reach), zeroed.
    struct Piece {
        uint64_t ImageOffset, Bytes;
        size_t Read;
    };
    static constexpr size_t kNothingToRead = SIZE_MAX;

    uint64_t MftBytes = 0;
    bool Compact = false;
    std::vector<Read> Reads;  // in the order they are asked for: disk order
    std::vector<uint64_t> BytesAfterRead;  // bytes read when read n is done
    std::vector<Piece> Pieces;
    uint64_t LargestRead = 0;
};

// What to read, and where each read goes: a function of the MFT's location
// and the volume's sizes alone. compactWanted: the scan keeps only the
// records its results need when it can.
MftReadPlan PlanMftReads(const MftLocation& location, const PartitionGeometry& geometry, bool compactWanted);

// Reads the plan into the image, surveying as the reads come in. early
// (may be null) reads listed records while the disk is busy; afterSurvey
// runs each time the survey has taken more records. A skip or a stop ends
// the reads; what is not read stays zero (or, in a compact image, absent).
void ReadMft(const MftReadPlan& plan, PartitionReader& reader, MftImage& image, MftSurvey& survey,
             EarlyFileReadings* early, ScanPacer& pacer, const std::function<void()>& afterSurvey);

}  // namespace vantrel
