#include "scan/deleted_file_claims.h"

#include <algorithm>
#include <unordered_map>

#include "scan/cluster_bitmap.h"

namespace vantrel {
namespace {

// Overlaps judged at most: the deleted files of a sound volume share a few
// thousand stretches at most, while records of nonsense may claim the same
// clusters by the million.
constexpr size_t kMostOverlaps = size_t{1} << 20;
// Rivals named per file; the rest are counted.
constexpr size_t kRivalsNamed = 16;

// 1 when a is later, -1 when b is, 0 when either is untold or both are equal.
template <class T>
int Later(T a, T b) {
    if (a == 0 || b == 0 || a == b) return 0;
    return a > b ? 1 : -1;
}

struct Outcome {
    uint64_t TakenClusters = 0;
    std::vector<uint32_t> By;    // later writers, each once
    std::vector<uint32_t> Ties;  // rivals of untold order, each once
};

void AddOnce(std::vector<uint32_t>& list, uint32_t file) {
    if (std::find(list.begin(), list.end(), file) == list.end()) list.push_back(file);
}

}  // namespace

LaterWriter WhichWroteLater(uint16_t firstSource, const WriteEvidence& first, uint16_t secondSource,
                            const WriteEvidence& second) {
    int later = 0;
    if (firstSource != secondSource) {
        // The current file system was made after every earlier one; two
        // earlier ones are ordered by their files' times alone, their logs
        // being two logs.
        if (firstSource == 0) return LaterWriter::First;
        if (secondSource == 0) return LaterWriter::Second;
    } else {
        later = Later(first.LogSequence, second.LogSequence);
    }
    if (later == 0) later = Later(first.Changed, second.Changed);
    if (later == 0) later = Later(first.Modified, second.Modified);
    if (later == 0) later = Later(first.NameChanged, second.NameChanged);
    if (later == 0) later = Later(first.NameModified, second.NameModified);
    return later > 0 ? LaterWriter::First : later < 0 ? LaterWriter::Second : LaterWriter::Unknown;
}

void DeletedFileClaims::Add(uint16_t source, uint64_t recordPosition, std::unique_ptr<DeletedFileClaim> claim) {
    if (!claim || claim->Free.empty() || files_.size() >= UINT32_MAX) return;
    files_.push_back(File{source, recordPosition, std::move(claim)});
}

void DeletedFileClaims::Reserve(size_t files) { files_.reserve(files_.size() + files); }

JoinedStretches DeletedFileClaims::Claimed() const {
    JoinedStretches claimed;
    for (const File& file : files_)
        for (const auto& [begin, end] : file.Claim->Free)
            if (begin < end) claimed.Add(begin, end - begin);
    return claimed;
}

ContestTally DeletedFileClaims::Judge(ScanResults& results) const {
    ContestTally tally;
    if (files_.size() < 2) return tally;
    // Every file's stretches in the order of their beginnings.
    struct Stretch {
        uint64_t Begin, End;
        uint32_t File;
    };
    std::vector<Stretch> stretches;
    size_t count = 0;
    for (const File& file : files_) count += file.Claim->Free.size();
    stretches.reserve(count);
    for (uint32_t f = 0; f < files_.size(); ++f)
        for (const auto& [begin, end] : files_[f].Claim->Free)
            if (begin < end) stretches.push_back(Stretch{begin, end, f});
    std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.Begin < b.Begin; });

    // One sweep in the order of the stretches' beginnings: each stretch meets
    // those begun before it that have not ended yet.
    struct Loss {
        uint32_t File, Rival;
        uint64_t Begin, End;  // bytes
    };
    std::vector<Loss> losses;
    std::vector<std::pair<uint32_t, uint32_t>> ties;
    std::vector<uint32_t> open;
    size_t overlaps = 0;
    for (uint32_t s = 0; s < stretches.size(); ++s) {
        const Stretch& here = stretches[s];
        for (size_t i = 0; i < open.size();)
            if (stretches[open[i]].End <= here.Begin) {
                open[i] = open.back();
                open.pop_back();
            } else {
                ++i;
            }
        for (uint32_t o : open) {
            const Stretch& other = stretches[o];
            if (other.File == here.File) continue;
            if (++overlaps > kMostOverlaps) {
                tally.Cut = true;
                break;
            }
            const uint64_t begin = here.Begin, end = std::min(here.End, other.End);
            const File& a = files_[other.File];
            const File& b = files_[here.File];
            switch (WhichWroteLater(a.Source, a.Claim->Evidence, b.Source, b.Claim->Evidence)) {
                case LaterWriter::First: losses.push_back(Loss{here.File, other.File, begin, end}); break;
                case LaterWriter::Second: losses.push_back(Loss{other.File, here.File, begin, end}); break;
                case LaterWriter::Unknown: ties.emplace_back(other.File, here.File); break;
            }
        }
        if (tally.Cut) break;
        open.push_back(s);
    }
    if (losses.empty() && ties.empty()) return tally;

    // Each losing file's lost bytes, in its own clusters (a cluster partly
    // taken is lost), counted once however many files took them.
    std::unordered_map<uint32_t, Outcome> outcomes;
    std::sort(losses.begin(), losses.end(),
              [](const Loss& x, const Loss& y) { return x.File != y.File ? x.File < y.File : x.Begin < y.Begin; });
    for (size_t i = 0; i < losses.size();) {
        const uint32_t file = losses[i].File;
        const uint64_t cluster = std::max<uint32_t>(files_[file].Claim->ClusterBytes, 1);
        Outcome& outcome = outcomes[file];
        uint64_t from = 0, to = 0;  // the clusters being joined
        bool joining = false;
        for (; i < losses.size() && losses[i].File == file; ++i) {
            const uint64_t first = losses[i].Begin / cluster, end = (losses[i].End + cluster - 1) / cluster;
            AddOnce(outcome.By, losses[i].Rival);
            if (joining && first <= to) {
                to = std::max(to, end);
                continue;
            }
            if (joining) outcome.TakenClusters += to - from;
            from = first, to = end, joining = true;
        }
        if (joining) outcome.TakenClusters += to - from;
    }
    for (const auto& [x, y] : ties) {
        AddOnce(outcomes[x].Ties, y);
        AddOnce(outcomes[y].Ties, x);
    }

    // The names of the files judged and of their rivals, and where each is
    // listed (a file may be listed twice: a Recycle Bin's file under its
    // original name too).
    struct Key {
        uint16_t Source;
        uint64_t Position;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return static_cast<size_t>((k.Position * 0x9E3779B97F4A7C15ull) ^ k.Source); }
    };
    std::unordered_map<Key, uint32_t, KeyHash> wanted;
    auto want = [&](uint32_t file) { wanted.emplace(Key{files_[file].Source, files_[file].Position}, file); };
    for (const auto& [file, outcome] : outcomes) {
        want(file);
        for (uint32_t r : outcome.By) want(r);
        for (uint32_t r : outcome.Ties) want(r);
    }
    std::unordered_map<uint32_t, std::string> names;
    std::unordered_map<uint32_t, std::vector<FoundFile*>> listed;
    for (size_t folder = 0; folder < results.FolderCount(); ++folder)
        for (size_t i = 0; i < results.Folder(folder).Files.size(); ++i) {
            FoundFile& found = results.FileAt(folder, i);
            auto it = wanted.find(Key{found.Source, found.RecordPosition});
            if (it == wanted.end()) continue;
            names.try_emplace(it->second, found.Name);
            if (outcomes.count(it->second)) listed[it->second].push_back(&found);
        }

    for (const auto& [file, outcome] : outcomes) {
        const File& f = files_[file];
        ClusterContest contest;
        auto name = [&](std::vector<ClusterRival>& into, uint32_t rival) {
            if (into.size() >= kRivalsNamed) {
                ++contest.RivalsNotNamed;
                return;
            }
            auto known = names.find(rival);
            into.push_back(ClusterRival{known == names.end() ? std::string() : known->second,
                                        files_[rival].Claim->Record, files_[rival].Source});
        };
        for (uint32_t r : outcome.By) name(contest.OverwrittenBy, r);
        for (uint32_t r : outcome.Ties) name(contest.ContestedWith, r);
        if (outcome.TakenClusters > 0) {
            ++tally.Overwritten;
            const DeletedFileClaim& c = *f.Claim;
            const uint64_t lost = std::min(c.TotalClusters, c.LostClusters + outcome.TakenClusters);
            const int percent = SharePercent(c.TotalClusters - lost, c.TotalClusters);
            for (FoundFile* found : listed[file])
                if (found->RecoverablePercent != kUnknownRecoverable)
                    found->RecoverablePercent = std::min(found->RecoverablePercent, percent);
        }
        if (contest.Contested()) ++tally.Contested;
        results.SetContest(f.Source, f.Position, std::move(contest));
    }
    return tally;
}

}  // namespace vantrel
