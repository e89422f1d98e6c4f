#include "carve/file_carver.h"

#include <algorithm>
#include <map>

#include "carve/format_check.h"
#include "carve/gap_join.h"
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
                            const CarveRequest& request, const CarveProgress& progress,
                            const std::vector<std::pair<uint64_t, uint64_t>>& free) {
    CarveOutcome outcome;
    UnclaimedStream stream(reader, unclaimed);
    const UnclaimedStream freeStream(reader, free);
    outcome.UnclaimedBytes = stream.Size();
    const uint64_t cluster = stream.ClusterBytes();
    if (cluster == 0) return outcome;
    std::vector<const CarvedFormat*> formats;
    for (const CarvedFormat& f : CarvedFormats())
        if (FormatWanted(request.Kinds, f)) formats.push_back(&f);
    unsigned char head[32];
    uint64_t reported = 0;
    // The second fragments of files joined across a gap, [from, to) of the
    // stream: no file starts inside them.
    std::map<uint64_t, uint64_t> joinedParts;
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
        if (auto part = joinedParts.upper_bound(at); part != joinedParts.begin() && at < std::prev(part)->second) {
            at = std::prev(part)->second;
            continue;
        }
        const size_t n = stream.Read(at, head, sizeof head);
        uint64_t next = at + cluster;
        for (const CarvedFormat* f : formats) {
            if (n == 0 || !f->Starts(head, n)) continue;
            FormatCheck check = f->Walk(stream, at, std::min(stream.Size(), at + kLargestFile));
            const UnclaimedStream* walked = &stream;
            uint64_t walkedAt = at;
            if (!check.Complete && freeStream.Size() > 0) {
                // Again from the same cluster, over the claimed clusters too.
                const uint64_t again = freeStream.OffsetOf(stream.ClustersOf(at, 1).front().first);
                FormatCheck second = f->Walk(freeStream, again, std::min(freeStream.Size(), again + kLargestFile));
                if (second.Complete) check = std::move(second), walked = &freeStream, walkedAt = again;
            }
            GapJoin join;
            if (!check.Complete && JoinsAcrossGaps(*f)) {
                join = JoinAcrossGap(*f, stream, cluster, at, std::min(stream.Size(), at + kLargestFile), check);
                if (join.Check.Complete) check = join.Check;
            }
            const std::string kind = check.Kind.empty() ? f->Kind : check.Kind;
            if (check.Length == 0 || (!Wanted(request.Kinds, kind) && !Wanted(request.Kinds, f->Kind))) continue;
            CarvedFile file;
            file.Kind = kind;
            file.Size = check.Length;
            file.Complete = check.Complete;
            file.Reason = check.Reason;
            file.MetadataName = check.Name;
            if (join.Check.Complete) {
                // Its first fragment is passed over; the gap is looked at
                // again, as the second fragment is not.
                file.Joined = true;
                file.Clusters = stream.ClustersOf(at, join.Split);
                const uint64_t second = at + join.Split + join.Gap;
                for (const auto& stretch : stream.ClustersOf(second, check.Length - join.Split))
                    file.Clusters.push_back(stretch);
                joinedParts[second] = stream.OffsetOf(file.Clusters.back().second);
                next = std::max(next, at + join.Split);
            } else {
                file.Clusters = walked->ClustersOf(walkedAt, check.Length);
                // A whole file's clusters hold no other file's start.
                if (check.Complete) next = std::max(next, stream.OffsetOf(file.Clusters.back().second));
            }
            outcome.Files.push_back(std::move(file));
            break;
        }
        at = std::max(next, at + cluster);
    }
    if (progress.Report) progress.Report(std::min(stream.Size(), outcome.Stopped ? reported : stream.Size()),
                                         stream.Size(), outcome.Files.size());
    outcome.BytesRead = stream.BytesRead() + freeStream.BytesRead();
    return outcome;
}

}  // namespace vantrel
