#include "carve/file_carver.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "carve/format_check.h"
#include "carve/gap_join.h"
#include "carve/unclaimed_stream.h"
#include "util/worker_pool.h"

namespace vantrel {
namespace {

// The largest file a walk may reach: a bound on the reads one broken file can cost.
constexpr uint64_t kLargestFile = uint64_t{4} << 30;
// The clusters where a file starts are gathered a batch at a time, and their
// files walked on every core; then taken in order, as one walk after another
// would have taken them. A batch ends after so many starts or bytes.
constexpr size_t kStartsPerBatch = 64;
constexpr uint64_t kBatchBytes = uint64_t{64} << 20;
constexpr unsigned kMostHelpers = 7;

bool Wanted(const std::vector<std::string>& kinds, const std::string& kind) {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A format is walked when a kind asked for is found through it.
bool FormatWanted(const std::vector<std::string>& kinds, const CarvedFormat& format) {
    if (kinds.empty()) return true;
    return std::any_of(kinds.begin(), kinds.end(), [&](const std::string& kind) { return FormatOfKind(kind) == &format; });
}

// What the formats make of one cluster's start.
struct FoundAt {
    std::optional<CarvedFile> File;
    uint64_t Next = 0;  // the sweep goes on here, or later
    // A file joined across a gap: its second fragment [PartFrom, PartTo) of the stream.
    uint64_t PartFrom = 0, PartTo = 0;
};

class Carver {
public:
    Carver(const UnclaimedStream& stream, const UnclaimedStream& freeStream, const CarveRequest& request)
        : stream_(stream), freeStream_(freeStream), request_(request), cluster_(stream.ClusterBytes()) {
        for (const CarvedFormat& f : CarvedFormats())
            if (FormatWanted(request.Kinds, f)) formats_.push_back(&f);
    }

    // A wanted format starts at the cluster's first bytes.
    bool AnyStarts(uint64_t at) const {
        unsigned char head[32];
        const size_t n = stream_.Read(at, head, sizeof head);
        return n > 0 && std::any_of(formats_.begin(), formats_.end(), [&](const CarvedFormat* f) { return f->Starts(head, n); });
    }

    // The formats tried in turn at the cluster's start: the first whose walk
    // makes a file of a kind asked for gives it.
    FoundAt At(uint64_t at) const {
        FoundAt found;
        found.Next = at + cluster_;
        unsigned char head[32];
        const size_t n = stream_.Read(at, head, sizeof head);
        for (const CarvedFormat* f : formats_) {
            if (n == 0 || !f->Starts(head, n)) continue;
            FormatCheck check = f->Walk(stream_, at, std::min(stream_.Size(), at + kLargestFile));
            const UnclaimedStream* walked = &stream_;
            uint64_t walkedAt = at;
            if (!check.Complete && freeStream_.Size() > 0) {
                // Again from the same cluster, over the claimed clusters too.
                const uint64_t again = freeStream_.OffsetOf(stream_.ClustersOf(at, 1).front().first);
                FormatCheck second = f->Walk(freeStream_, again, std::min(freeStream_.Size(), again + kLargestFile));
                if (second.Complete) check = std::move(second), walked = &freeStream_, walkedAt = again;
            }
            GapJoin join;
            if (!check.Complete && JoinsAcrossGaps(*f)) {
                join = JoinAcrossGap(*f, stream_, cluster_, at, std::min(stream_.Size(), at + kLargestFile), check);
                if (join.Check.Complete) check = join.Check;
            }
            // Another file's bytes in place of its own would pass a check of
            // structure alone: such a file is whole only where nothing lay between its clusters.
            if (check.Complete && (!f->ChecksData || check.DataUnchecked) && !join.Check.Complete) {
                const auto stretches = walked->ClustersOf(walkedAt, check.Length);
                if (stretches.size() > 1) {
                    check.Complete = false;
                    const uint64_t first = (stretches[0].second - stretches[0].first) * cluster_;
                    check.Reason = "past " + AtByte(first) +
                                   " it goes on beyond clusters of other files, where nothing in its format tells "
                                   "that its own bytes follow";
                }
            }
            const std::string kind = check.Kind.empty() ? f->Kind : check.Kind;
            if (check.Length == 0 || (!Wanted(request_.Kinds, kind) && !Wanted(request_.Kinds, f->Kind))) continue;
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
                file.Clusters = stream_.ClustersOf(at, join.Split);
                const uint64_t second = at + join.Split + join.Gap;
                for (const auto& stretch : stream_.ClustersOf(second, check.Length - join.Split))
                    file.Clusters.push_back(stretch);
                found.PartFrom = second;
                found.PartTo = stream_.OffsetOf(file.Clusters.back().second);
                found.Next = std::max(found.Next, at + join.Split);
            } else {
                file.Clusters = walked->ClustersOf(walkedAt, check.Length);
                // A whole file's clusters hold no other file's start.
                if (check.Complete) found.Next = std::max(found.Next, stream_.OffsetOf(file.Clusters.back().second));
            }
            found.File = std::move(file);
            return found;
        }
        return found;
    }

private:
    const UnclaimedStream& stream_;
    const UnclaimedStream& freeStream_;
    const CarveRequest& request_;
    const uint64_t cluster_;
    std::vector<const CarvedFormat*> formats_;
};

// The second fragments of files joined across a gap, [from, to) of the
// stream: no file starts inside them. Where one holds at, its end; else at.
uint64_t PastJoinedParts(const std::map<uint64_t, uint64_t>& parts, uint64_t at) {
    const auto part = parts.upper_bound(at);
    return part != parts.begin() && at < std::prev(part)->second ? std::prev(part)->second : at;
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
    const unsigned helpers = util::WorkerPool::HelpersForCores(kMostHelpers);
    util::WorkerPool pool(helpers);
    const size_t readers = 2 * size_t{helpers} + 2;  // a cache block of each stream for every walker
    std::mutex diskTurn;  // the two streams read through one reader
    const UnclaimedStream stream(reader, unclaimed, readers, &diskTurn);
    const UnclaimedStream freeStream(reader, free, readers, &diskTurn);
    outcome.UnclaimedBytes = stream.Size();
    const uint64_t cluster = stream.ClusterBytes();
    if (cluster == 0) return outcome;
    const Carver carver(stream, freeStream, request);
    std::map<uint64_t, uint64_t> joinedParts;
    uint64_t reported = 0;
    if (progress.Report) progress.Report(0, stream.Size(), 0);
    std::vector<uint64_t> starts;
    std::vector<FoundAt> found;
    for (uint64_t at = 0; at < stream.Size();) {
        if (progress.KeepGoing && !progress.KeepGoing()) {
            outcome.Stopped = true;
            break;
        }
        if (progress.Report && at - reported >= (uint64_t{16} << 20)) {
            progress.Report(at, stream.Size(), outcome.Files.size());
            reported = at;
        }
        // The batch: the clusters from here where a format starts.
        starts.clear();
        uint64_t scanned = at;
        while (scanned < stream.Size() && starts.size() < kStartsPerBatch && scanned - at < kBatchBytes) {
            const uint64_t past = PastJoinedParts(joinedParts, scanned);
            if (past != scanned) {
                scanned = past;
                continue;
            }
            if (carver.AnyStarts(scanned)) starts.push_back(scanned);
            scanned += cluster;
        }
        found.assign(starts.size(), FoundAt{});
        pool.Run(starts.size(), [&](size_t i) { found[i] = carver.At(starts[i]); });
        // In order: a start inside a whole file, or inside a fragment of one
        // joined, is no file's.
        uint64_t next = at;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (starts[i] < next || PastJoinedParts(joinedParts, starts[i]) != starts[i]) continue;
            FoundAt& f = found[i];
            next = std::max(next, f.Next);
            if (f.PartTo > f.PartFrom) joinedParts[f.PartFrom] = f.PartTo;
            if (f.File) outcome.Files.push_back(std::move(*f.File));
        }
        at = std::max(next, scanned);
    }
    if (progress.Report) progress.Report(std::min(stream.Size(), outcome.Stopped ? reported : stream.Size()),
                                         stream.Size(), outcome.Files.size());
    outcome.BytesRead = stream.BytesRead() + freeStream.BytesRead();
    return outcome;
}

}  // namespace vantrel
