#pragma once
// One block of a folder's file name index ("INDX", the $I30 index): the
// entries in use, each a file's reference and a copy of its $FILE_NAME, and
// those left in the block's slack past the last one. An entry removed from
// the index is overwritten only as far as later entries move down over it,
// so whole $FILE_NAME copies of deleted files often stay there: their name,
// sizes and times, after their MFT record was given to another file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/mft_record.h"

namespace vantrel {

struct IndexedName {
    uint64_t Reference = 0;  // the file's record number and sequence; 0 when that part of the entry is gone
    uint64_t Parent = 0;     // the folder's reference, kept in the name
    std::string Name;
    uint64_t Size = 0;           // as the folder last saw it
    uint64_t AllocatedSize = 0;
    NtfsTimes Times;
    bool InSlack = false;  // past the block's last entry in use
};

// The block (blockSize bytes, its update sequence not yet put back). The
// names of folders and DOS's short names are left out; so is anything in the
// slack that does not hold together as a $FILE_NAME of a file.
std::vector<IndexedName> ReadIndexBlock(const unsigned char* block, size_t blockSize);

// The entries in use of a folder's $INDEX_ROOT value (a small folder's whole
// index, a large one's top): the same as a block's, with no slack.
std::vector<IndexedName> ReadIndexRoot(const unsigned char* value, size_t valueBytes);

}  // namespace vantrel
