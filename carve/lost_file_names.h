#pragma once
// The names that folders' indexes still keep of files that no MFT record
// describes any more: every folder's index blocks (of folders in use and
// deleted ones) read from the volume, and the entries left in their slack,
// less those whose name the folder still lists or a record in the MFT image
// (a deleted file's) still holds in that folder. A carved
// file whose length is the length one of these names was given can take it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "disk/partition_reader.h"
#include "format/mft_record.h"
#include "results/carved_file.h"
#include "scan/mft_records.h"

namespace vantrel {

struct LostFileName {
    std::string Name;
    uint64_t Size = 0;
    NtfsTimes Times;
    uint64_t FolderRecord = 0;
};

// Reads no more than mostBytes of index blocks; keepGoing, asked between
// folders, stops the reading when it answers false (what was found is kept).
std::vector<LostFileName> FindLostFileNames(const MftRecords& records, PartitionReader& reader,
                                            const std::function<bool()>& keepGoing,
                                            uint64_t mostBytes = uint64_t{1} << 30);

// For each carved file, the lost name it takes: the one name given its exact
// length whose extension names no other format (a ".pdf" is no JPEG), not
// taken by a file before it; its place in names, or -1 when there is none or
// more than one name could be its.
std::vector<long> MatchLostNames(const std::vector<CarvedFile>& files, const std::vector<LostFileName>& names);

}  // namespace vantrel
