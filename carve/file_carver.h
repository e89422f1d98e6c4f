#pragma once
// The carving of the clusters no record claims: at each cluster's start (on
// the volume's own grid) the formats are tried; a file that starts there is
// walked to its end and checked whole. A complete file's clusters are passed
// over; after a file that breaks, the next cluster is tried. A file of a
// format that checks only its structure is complete only when its clusters
// lie together on the volume.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "disk/partition_reader.h"
#include "results/carved_file.h"

namespace vantrel {

struct CarveRequest {
    // The kinds to look for ("jpg", "pdf", "docx", ...); all when empty. A
    // ZIP's narrower kinds are found through "zip" and kept by their own name.
    std::vector<std::string> Kinds;
};

struct CarveProgress {
    // Between clusters: false stops the carving (what was found is kept).
    std::function<bool()> KeepGoing;
    // Bytes of the unclaimed stream passed, of all, and the files found.
    std::function<void(uint64_t done, uint64_t total, size_t found)> Report;
};

struct CarveOutcome {
    std::vector<CarvedFile> Files;
    uint64_t UnclaimedBytes = 0;
    uint64_t BytesRead = 0;
    bool Stopped = false;
};

// A kind asked for that no format knows, or "" when all are known.
std::string UnknownCarveKind(const std::vector<std::string>& kinds);

// unclaimed: the clusters carved, where files start. free: those and the
// clusters listed deleted files claim, in order; a file that breaks in the
// unclaimed clusters is walked again through these, and kept from there when
// it is whole (the later file wrote over the deleted one). Empty: no second walk.
CarveOutcome CarveUnclaimed(PartitionReader& reader, const std::vector<std::pair<uint64_t, uint64_t>>& unclaimed,
                            const CarveRequest& request, const CarveProgress& progress,
                            const std::vector<std::pair<uint64_t, uint64_t>>& free = {});

}  // namespace vantrel
