#include "scan/earlier_mft_groups.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "format/mft_record_zero.h"

namespace vantrel {
namespace {

// Where record 0 would lie for a record found at offset: the same for every
// record of one run of one MFT. Counted modulo 2^64 (unsigned, so never an
// overflow, whatever the 48-bit record number and the record size): it only
// tells the records of one run apart from those of another.
uint64_t RunBase(const FoundRecord& r, uint32_t recordSize) { return r.Offset - r.Number * uint64_t{recordSize}; }

EarlierMftGroup MakeGroup(const FoundRecords& found, const std::vector<size_t>& members, uint32_t clusterBytes) {
    std::unordered_map<uint64_t, size_t> byNumber;
    for (size_t i : members) {
        auto [it, added] = byNumber.try_emplace(found.Records[i].Number, i);
        if (!added && found.Records[i].LogSequence > found.Records[it->second].LogSequence) it->second = i;
    }
    EarlierMftGroup group;
    group.ClusterBytes = clusterBytes;
    group.FirstOffset = UINT64_MAX;
    for (const auto& [number, i] : byNumber) {
        group.Records.push_back(i);
        group.FirstOffset = std::min(group.FirstOffset, found.Records[i].Offset);
    }
    std::sort(group.Records.begin(), group.Records.end(),
              [&found](size_t a, size_t b) { return found.Records[a].Number < found.Records[b].Number; });
    return group;
}

}  // namespace

std::vector<EarlierMftGroup> GroupEarlierRecords(const FoundRecords& found, uint32_t recordSize, uint32_t sectorBytes,
                                                 const RecordReader& read) {
    std::vector<unsigned char> zeroBytes(recordSize);
    std::map<uint64_t, std::vector<size_t>> runs;  // by RunBase
    for (size_t i = 0; i < found.Records.size(); ++i) runs[RunBase(found.Records[i], recordSize)].push_back(i);

    std::vector<EarlierMftGroup> groups;
    std::set<uint64_t> used;
    // Former MFTs whose record 0 was found: every run it names joins it.
    for (auto& [base, members] : runs) {
        if (used.count(base)) continue;
        const size_t* zero = nullptr;
        for (const size_t& i : members)
            if (found.Records[i].Number == 0 && (!zero || found.Records[i].LogSequence > found.Records[*zero].LogSequence))
                zero = &i;
        if (!zero) continue;
        const FoundRecord& record = found.Records[*zero];
        if (!read(record.Offset, zeroBytes.data())) continue;
        const std::optional<RunList> mftRuns = MftRunsOfRecordZero(zeroBytes.data(), recordSize);
        if (!mftRuns) continue;
        const std::optional<uint32_t> told = ClusterSizeWhereRecordZeroLies(*mftRuns, record.Offset, sectorBytes);
        if (!told) continue;  // not where its own runs say: a copy (a mirror's), not a former MFT's record 0
        const uint32_t cluster = *told;
        std::vector<size_t> joined;
        uint64_t vcn = 0;
        for (const DataRun& run : *mftRuns) {
            if (!run.Sparse) {
                // Where record 0 would lie if this run held it, modulo 2^64 as RunBase counts.
                const uint64_t runBase = (static_cast<uint64_t>(run.Lcn) - vcn) * uint64_t{cluster};
                auto it = runs.find(runBase);
                if (it != runs.end() && used.insert(runBase).second)
                    joined.insert(joined.end(), it->second.begin(), it->second.end());
            }
            vcn += run.Length;
        }
        if (used.insert(base).second) joined.insert(joined.end(), members.begin(), members.end());
        groups.push_back(MakeGroup(found, joined, cluster));
    }
    // Pieces of a former MFT whose record 0 is lost, and the stray records.
    std::vector<size_t> strays;
    for (const auto& [base, members] : runs) {
        if (used.count(base)) continue;
        if (members.size() >= kSmallestFormerMft) groups.push_back(MakeGroup(found, members, 0));
        else strays.insert(strays.end(), members.begin(), members.end());
    }
    if (!strays.empty()) groups.push_back(MakeGroup(found, strays, 0));
    std::sort(groups.begin(), groups.end(),
              [](const EarlierMftGroup& a, const EarlierMftGroup& b) { return a.FirstOffset < b.FirstOffset; });
    return groups;
}

}  // namespace vantrel
