#pragma once
// What a scan judged of the clusters two deleted files both claim: the later
// writer holds them. A file that lost clusters that way names the files that
// took them; a file whose order against another cannot be told names that
// file as its rival, and its Recoverable figure is not stood behind.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct ClusterRival {
    std::string Name;
    uint64_t Record = 0;  // its MFT record number, in its own file system
    uint16_t Source = 0;  // as FoundFile::Source
};

struct ClusterContest {
    // Files written after this one that hold some of its clusters now.
    std::vector<ClusterRival> OverwrittenBy;
    // Files that claim some of its clusters, with nothing to tell which was written last.
    std::vector<ClusterRival> ContestedWith;
    // Rivals beyond those named (a file of nonsense runs may claim the clusters of hundreds).
    uint64_t RivalsNotNamed = 0;

    bool Contested() const { return !ContestedWith.empty(); }
};

}  // namespace vantrel
