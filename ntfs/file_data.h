#pragma once
// What the restore needs of a found file: its data as its record describes
// it, either the bytes held in the record (resident) or its size and runs.
#include <cstdint>
#include <functional>
#include <vector>

#include "ntfs/mft_record.h"
#include "ntfs/run_list.h"

namespace vantrel {

struct FileData {
    bool HasData = false;  // a usable unnamed $DATA was found (an empty file has one too)
    bool Resident = false;
    std::vector<unsigned char> ResidentData;
    int64_t Size = 0;  // bytes
    RunList Runs;      // in run order; empty for resident data
};

// Decodes the $DATA attribute of the record at position in image, applying
// the fix-up first. A record without a usable $DATA attribute gives HasData false.
// pump runs once per attribute and once per run. False when the position is
// not a record of the image (the image's last record is the spare one).
bool DecodeFileData(MftImage& image, uint64_t position, uint32_t recordSize, FileData& file,
                    const std::function<void()>& pump);

}  // namespace vantrel
