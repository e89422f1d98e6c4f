/*
 * Collects the pieces of a file's unnamed non-resident data and joins them into one run list in
 * VCN order. DataPiecesOf walks one record and decodes each match through DataPieceAt;
 * JoinDataPieces can then take pieces gathered from several records.
 */
#include "format/data_pieces.h"

#include <algorithm>

#include "format/attribute.h"

namespace vantrel {

std::optional<DataPiece> DataPieceAt(const unsigned char* record, uint32_t recordSize, uint32_t a,
                                     const std::function<void()>& pump) {
    std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
    std::optional<NonResidentFields> f = NonResidentAt(record, recordSize, a);
    if (!h || !f) return std::nullopt;
    DataPiece piece;
    piece.FirstVcn = f->FirstVcn;
    // The wrapper is needed because calling an empty std::function throws.
    piece.Runs = DecodeRunList(record, f->RunsOffset, recordSize, [&pump] {
        if (pump) pump();
    });
    piece.Flags = h->Flags;
    piece.CompressionUnit = f->CompressionUnit;
    // Only the piece at VCN 0 holds the sizes; in others RealSize keeps its default.
    if (f->FirstVcn == 0) piece.RealSize = f->RealSize;
    return piece;
}

std::vector<DataPiece> DataPiecesOf(const unsigned char* record, uint32_t recordSize) {
    std::vector<DataPiece> pieces;
    ForEachAttribute(record, recordSize, [&](uint32_t a) {
        std::optional<AttributeHeader> h = AttributeAt(record, recordSize, a);
        if (!h) return false;
        if (h->Type != kDataType || h->NameLength != 0 || !h->NonResident) return true;
        if (std::optional<DataPiece> piece = DataPieceAt(record, recordSize, a)) pieces.push_back(std::move(*piece));
        return true;
    });
    return pieces;
}

JoinedRuns JoinDataPieces(std::vector<DataPiece> pieces, bool fillGaps) {
    // Stable, so of two pieces with the same FirstVcn the one listed first is used.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const DataPiece& a, const DataPiece& b) { return a.FirstVcn < b.FirstVcn; });
    JoinedRuns joined;
    for (const DataPiece& piece : pieces) {
        if (piece.FirstVcn < joined.EndVcn) continue;  // the same piece twice
        if (piece.FirstVcn > joined.EndVcn) {
            // Without filling, the result ends at the first gap, as later runs would land at the
            // wrong VCN.
            if (!fillGaps) break;
            // If the runs so far end at 100 and the next piece starts at 150, a filler run of 50
            // clusters keeps the later ones in place.
            const uint64_t gap = piece.FirstVcn - joined.EndVcn;
            joined.Runs.push_back(DataRun{0, gap, true});
            joined.MissingClusters += gap;
            joined.EndVcn = piece.FirstVcn;
        }
        for (const DataRun& run : piece.Runs) {
            joined.Runs.push_back(run);
            joined.EndVcn += run.Length;
        }
    }
    return joined;
}

}  // namespace vantrel
