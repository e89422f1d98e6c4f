#include "carve/file_carver.h"

#include <algorithm>

#include "carve/format_check.h"
#include "carve/unclaimed_stream.h"

namespace vantrel {
namespace {

// The largest file a walk may reach: a bound on the reads one broken file can cost.
constexpr uint64_t kLargestFile = uint64_t{4} << 30;
bool Wanted(const std::vector<std::string>& kinds, const std::string& kind) {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A format is walked when a kind asked for is found through it.
bool FormatWanted(const std::vector<std::string>& kinds, const CarvedFormat& format) {
    if (kinds.empty()) return true;
    return std::any_of(kinds.begin(), kinds.end(), [&](const std::string& kind) { return FormatOfKind(kind) == &format; });
}

}  // namespace

std::string UnknownCarveKind(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds)
        if (!FormatOfKind(kind)) return kind;
    return {};
}

CarveOutcome CarveUnclaimed(PartitionReader& reader, const std::vector<std::pair<uint64_t, uint64_t>>& unclaimed,
                            const CarveRequest& request, const CarveProgress& progress) {
    CarveOutcome outcome;
    UnclaimedStream stream(reader, unclaimed);
    outcome.UnclaimedBytes = stream.Size();
    const uint64_t cluster = stream.ClusterBytes();
    if (cluster == 0) return outcome;
    std::vector<const CarvedFormat*> formats;
    for (const CarvedFormat& f : CarvedFormats())
        if (FormatWanted(request.Kinds, f)) formats.push_back(&f);
    unsigned char head[32];
    uint64_t reported = 0;
    if (progress.Report) progress.Report(0, stream.Size(), 0);
    for (uint64_t at = 0; at < stream.Size();) {
        if (progress.KeepGoing && !progress.KeepGoing()) {
            outcome.Stopped = true;
            break;
        }
        if (progress.Report && at - reported >= (uint64_t{16} << 20)) {
            progress.Report(at, stream.Size(), outcome.Files.size());
            reported = at;
        }
        const size_t n = stream.Read(at, head, sizeof head);
        uint64_t next = at + cluster;
        for (const CarvedFormat* f : formats) {
            if (n == 0 || !f->Starts(head, n)) continue;
            const FormatCheck check = f->Walk(stream, at, std::min(stream.Size(), at + kLargestFile));
            const std::string kind = check.Kind.empty() ? f->Kind : check.Kind;
            if (check.Length == 0 || (!Wanted(request.Kinds, kind) && !Wanted(request.Kinds, f->Kind))) continue;
            CarvedFile file;
            file.Kind = kind;
            file.Size = check.Length;
            file.Complete = check.Complete;
            file.Reason = check.Reason;
            file.Clusters = stream.ClustersOf(at, check.Length);
            outcome.Files.push_back(std::move(file));
            // A whole file's clusters hold no other file's start.
            if (check.Complete) next = at + (check.Length + cluster - 1) / cluster * cluster;
            break;
        }
        at = std::max(next, at + cluster);
    }
    if (progress.Report) progress.Report(std::min(stream.Size(), outcome.Stopped ? reported : stream.Size()),
                                         stream.Size(), outcome.Files.size());
    outcome.BytesRead = stream.BytesRead();
    return outcome;
}

}  // namespace vantrel
