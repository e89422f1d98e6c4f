// Deleted files of any claims and any evidence, as records of nonsense give
// them: the judgement ends, never raises a file's Recoverable figure, keeps
// every figure from 0 to 100, and names as rivals only files that claim some
// of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scan/deleted_file_claims.h"

using namespace vantrel;

namespace {

// Reads the input in order as up to 64 claims, each of which becomes a listed file and a claim
// under the same source and record position. After the judgement, the checks compare the results
// with the figures and free stretches kept in made. Entry i of made must describe file i of the
// folder, so both grow by one in each round.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // at_ never passes size_, so the subtraction cannot wrap.
    bool Left(size_t n) const { return size_ - at_ >= n; }
    template <class T>
    T Take() {
        // When too few bytes are left the result is zero and at_ stays put, so a smaller type can
        // still be taken afterwards.
        T value{};
        if (!Left(sizeof value)) return value;
        std::memcpy(&value, data_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    ScanResults results;
    results.Start("0");
    DeletedFileClaims claims;
    struct Made {
        int percent;
        std::vector<std::pair<uint64_t, uint64_t>> free;
    };
    std::vector<Made> made;
    // A claim takes at most 23 bytes: 10 before its stretches, 3 stretches of 4, and 1 for the
    // percentage.
    while (in.Left(24) && made.size() < 64) {
        const uint64_t position = (made.size() + 1) * 1024;
        auto claim = std::make_unique<DeletedFileClaim>();
        claim->Evidence.LogSequence = in.Take<uint8_t>();
        claim->Evidence.Changed = in.Take<uint8_t>();
        claim->Evidence.Modified = in.Take<uint8_t>();
        const uint16_t source = in.Take<uint8_t>() % 3;
        claim->ClusterBytes = 512u << (in.Take<uint8_t>() % 8);
        claim->TotalClusters = in.Take<uint16_t>();
        claim->LostClusters = in.Take<uint16_t>();
        const unsigned stretches = in.Take<uint8_t>() % 4;
        for (unsigned s = 0; s < stretches && in.Left(4); ++s) {
            const uint64_t begin = uint64_t{in.Take<uint16_t>()} * 512, length = uint64_t{in.Take<uint16_t>()} * 512;
            claim->Free.emplace_back(begin, begin + length);
        }
        FoundFile file{"f" + std::to_string(made.size()), position, 0, {}};
        file.Source = source;
        file.RecoverablePercent = in.Take<uint8_t>() % 101;
        results.Add("0\\", file);
        // The stretches are copied here because the next line moves the claim away.
        made.push_back(Made{file.RecoverablePercent, claim->Free});
        claims.Add(source, position, std::move(claim));
    }
    claims.Judge(results);
    const std::vector<FoundFile>& files = results.Files("0\\");
    for (size_t i = 0; i < files.size(); ++i) {
        const FoundFile& file = files[i];
        if (file.RecoverablePercent < 0 || file.RecoverablePercent > made[i].percent) __builtin_trap();
        const ClusterContest* contest = results.ContestOf(file);
        if (!contest) continue;
        auto shares = [&](const ClusterRival& rival) {
            const size_t j = std::stoul(rival.Name.substr(1));
            // Stretches are half-open: 0 to 1024 and 1024 to 2048 only touch, since 1024 < 1024
            // fails, and share nothing. A file is no rival of itself, hence j != i.
            for (const auto& [b1, e1] : made[i].free)
                for (const auto& [b2, e2] : made[j].free)
                    if (b1 < e2 && b2 < e1 && j != i) return true;
            return false;
        };
        for (const ClusterRival& rival : contest->OverwrittenBy)
            if (!shares(rival)) __builtin_trap();
        for (const ClusterRival& rival : contest->ContestedWith)
            if (!shares(rival)) __builtin_trap();
    }
    return 0;
}
