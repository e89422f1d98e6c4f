#pragma once
// A file found by its content in clusters that no record claims: its MFT
// record is gone, so its name, times and folder are too. Where it lies on the
// volume, how long its format says it is, and whether the format's check of
// the whole file passed.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

struct CarvedFile {
    std::string Kind;  // its extension: "jpg", "png", "docx", ...
    // Cluster stretches [first, end) of the current volume, in the file's
    // order; the last may hold bytes past its end.
    std::vector<std::pair<uint64_t, uint64_t>> Clusters;
    uint64_t Size = 0;      // bytes
    bool Complete = false;  // every check of its format passed, to its end
    std::string Reason;     // why not complete: where and how the check failed
    // Complete only as two fragments with unclaimed clusters between, found
    // by trying where the first ends and how far on the second starts.
    bool Joined = false;
    // What its own metadata calls it (a photo's date and camera, a
    // document's title), fit for a file name; empty when it says nothing.
    std::string MetadataName;
    // Where its name came from: "cluster" (its kind and first cluster),
    // "index" (an entry a folder's index still keeps of it), or "metadata".
    std::string NamedFrom = "cluster";
};

// FoundFile::Source of a carved file; its RecordPosition is its place in
// ScanSession::Carved.
inline constexpr uint16_t kCarvedSource = UINT16_MAX;
// The top folder of the carved files, in path texts whatever the language;
// below it a folder per kind.
inline constexpr std::string_view kWithoutRecordPathName = "Files without a record";

}  // namespace vantrel
