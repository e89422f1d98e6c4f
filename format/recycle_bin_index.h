#pragma once
// The index files Windows keeps beside the files a user sends to the Recycle
// Bin, each telling where a file lived and when it was deleted:
//   - Windows Vista and later: "$I<6 characters><extension>" beside its data
//     "$R<the same>" in "$Recycle.Bin\<SID>\". Version 1 (Vista to 8.1):
//     version, size, deletion time (8 bytes each), then the path in 260
//     UTF-16 units ending in a NUL. Version 2 (Windows 10 and 11): the same
//     three fields, the path's length in units (4 bytes, its NUL counted),
//     then the path.
//   - Windows 2000 and XP: one "INFO2" in "RECYCLER\<SID>\" for all the
//     files there: a 20-byte header (the record size at byte 12), then one
//     800-byte record per file: its path in the ANSI code page (260 bytes),
//     its index, its drive (0 for A:), its deletion time, its size (4 bytes
//     each but the time), its path in UTF-16 (260 units). The data file is
//     "D", the drive letter, the index and the original extension ("Dc7.doc").
// Every field is checked; an index that fails a check tells nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct RecycledItem {
    std::string OriginalPath;  // "C:\Users\Alice\Budget.xlsx": a drive letter, ":\", then the path
    int64_t DeletedTime = 0;   // file time, UTC
    uint64_t Size = 0;         // the file's size when it was deleted (a folder's: what it held)
};

// A "$I" file's bytes.
std::optional<RecycledItem> ParseRecycleBinIndex(const unsigned char* data, size_t size);

struct Info2Record {
    RecycledItem Item;
    uint32_t Index = 0;
    char DriveLetter = 'A';  // lower case in the data file's name: "Dc7.doc"
};

// An "INFO2" file's bytes: its records that pass every check, in file order.
std::vector<Info2Record> ParseInfo2(const unsigned char* data, size_t size);

// Whether a path is one the Recycle Bin keeps: a drive letter, ":\", then at
// least one name.
bool IsRecycledPath(const std::string& path);

}  // namespace vantrel
