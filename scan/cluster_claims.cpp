/*
 * Gathers the clusters that records claim and uses them to thin out a cluster bitmap. AddRecord
 * feeds each usable run into the joined stretches; OnlyClaimed then walks those stretches and
 * clears the gaps between them, so it should run once the records have been added.
 */
#include "scan/cluster_claims.h"

#include <algorithm>

#include "format/attribute.h"
#include <cstring>

namespace vantrel {

void ClusterClaims::AddRecord(const unsigned char* record, uint32_t recordSize) {
    ForEachAttribute(record, recordSize, [&](uint32_t a) {
        const std::optional<AttributeHeader> header = AttributeAt(record, recordSize, a);
        if (!header || !header->NonResident) return true;
        const std::optional<NonResidentFields> fields = NonResidentAt(record, recordSize, a);
        if (!fields) return true;
        // Decoding stops at the attribute's end, or the record's if that comes first, so bytes of
        // a following attribute are not taken for runs.
        for (const DataRun& run : DecodeRunList(record, fields->RunsOffset, std::min(a + header->Length, recordSize), [] {}))
            if (!run.Sparse && run.Lcn >= 0) Add(static_cast<uint64_t>(run.Lcn), run.Length);
        return true;
    });
}

ClusterBitmap ClusterClaims::OnlyClaimed(const ClusterBitmap& bitmap) const {
    std::vector<unsigned char> bits = bitmap.Bits();
    const uint64_t clusters = bitmap.ClusterCount();
    // Clears the bits of [from, to).
    auto clear = [&bits](uint64_t from, uint64_t to) {
        if (from >= to) return;
        while (from < to && from % 8 != 0) bits[from / 8] &= static_cast<unsigned char>(~(1u << (from % 8))), ++from;
        // from is on a byte boundary here, so whole bytes can be zeroed at once; the loops around
        // it handle the odd bits.
        if (to - from >= 8) {
            std::memset(bits.data() + from / 8, 0, (to - from) / 8);
            from += (to - from) / 8 * 8;
        }
        while (from < to) bits[from / 8] &= static_cast<unsigned char>(~(1u << (from % 8))), ++from;
    };
    uint64_t at = 0;
    // This needs the stretches in ascending order. With 16 clusters and claims [3, 5) and [8, 12),
    // it clears [0, 3) and [5, 8), and the call after the loop clears [12, 16).
    for (const auto& [first, end] : claimed_.All()) {
        if (first >= clusters) break;
        clear(at, first);
        at = std::min(end, clusters);
    }
    if (at < clusters) clear(at, clusters);
    return ClusterBitmap(std::move(bits));
}

}  // namespace vantrel
