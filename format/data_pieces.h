#pragma once
// The unnamed $DATA of a file held in more than one MFT record comes in
// pieces: each non-resident $DATA attribute describes the runs from its first
// VCN on. Joined in VCN order they give the run list of the whole attribute.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "format/run_list.h"

namespace vantrel {

struct DataPiece {
    uint64_t FirstVcn = 0;
    RunList Runs;
    // Held by the piece at VCN 0 only.
    std::optional<int64_t> RealSize;
    uint16_t Flags = 0;          // the attribute's flags: compressed, encrypted, sparse
    uint8_t CompressionUnit = 0;  // log2 of the clusters of one compression unit
};

// The piece described by the non-resident attribute at offset a; nullopt when
// its fields run past the record. pump runs before each run.
std::optional<DataPiece> DataPieceAt(const unsigned char* record, uint32_t recordSize, uint32_t a,
                                     const std::function<void()>& pump = nullptr);

// The non-resident unnamed $DATA pieces of one record (fix-ups applied).
std::vector<DataPiece> DataPiecesOf(const unsigned char* record, uint32_t recordSize);

struct JoinedRuns {
    RunList Runs;
    uint64_t EndVcn = 0;       // the first VCN the runs do not describe
    uint64_t MissingClusters = 0;  // clusters of gaps between pieces
};

// The pieces in VCN order from VCN 0; a piece given twice counts once. A gap
// between pieces stops the join, or, with fillGaps, becomes a sparse run
// counted as missing, so that the later pieces keep their places.
JoinedRuns JoinDataPieces(std::vector<DataPiece> pieces, bool fillGaps);

}  // namespace vantrel
