#pragma once
// The folders of found files. Step 3 of the scan collects every folder record
// into FolderTable; Step 4 walks from each file's parent upward through it to
// find the folders the file lies in.
//
// A reference to a folder carries the folder record's sequence number as it
// was when the reference was written; a folder record whose number no longer
// fits (see file_reference.h) was given to another folder since, and the
// file's own folder is lost.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "format/mft_record.h"

namespace vantrel {

inline constexpr int kMaxPathLookups = 11;
inline constexpr size_t kPathLengthStop = 257;

class FolderTable {
public:
    struct Entry {
        int64_t RecordNumber;
        uint64_t ParentReference;  // record number and sequence number
        std::string Name;
        uint16_t Sequence = 0;  // the record's sequence number
        bool InUse = true;      // the folder exists (it was not deleted)

        // The reference to this folder: record number and sequence number.
        uint64_t Reference() const { return MakeReference(static_cast<uint64_t>(RecordNumber), Sequence); }
    };

    void Add(Entry entry);
    // The first entry with this record number (a record read twice from
    // overlapping chunks gives equal entries; the first one answers).
    const Entry* Find(int64_t recordNumber) const;
    void Clear();

private:
    std::vector<Entry> entries_;
    std::unordered_map<int64_t, size_t> first_;
};

// Whether the folder record still is the folder a reference with this
// sequence number was written for (the folder may have been deleted since,
// with the files in it). A sequence number of 0 is no check (volumes of old
// NTFS versions write none).
bool FolderFitsReference(const FolderTable::Entry& folder, uint16_t referenceSequence);

// The folders a file lies in, from the outermost one found down to the
// file's own: the walk from the file's parent upward ends at the root folder
// (the drive itself), at a folder the table does not hold, after
// kMaxPathLookups folders, or once the names (the file's too, each with a
// backslash) reach kPathLengthStop characters. A folder whose record now
// belongs to another folder ends it too: the folders below it hang under
// the lost files.
struct FolderChain {
    bool Lost = false;
    // The file lies in $Extend, or in a folder of it: one of the volume's
    // own files, never listed.
    bool InExtend = false;
    // The file's parent is no folder the table holds: its record number.
    std::optional<int64_t> UnknownParent;
    std::vector<const FolderTable::Entry*> Folders;  // outermost first
};

// pump runs before each lookup and answers false when the scan is stopped or
// skipping; then the result is nullopt and the file is not stored.
std::optional<FolderChain> BuildFolderChain(std::string_view name, uint64_t parentReference, const FolderTable& folders,
                                            const std::function<bool()>& pump);

}  // namespace vantrel
