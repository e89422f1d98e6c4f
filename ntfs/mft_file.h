#pragma once
// TMFTFile: the particulars of the file being examined by the scan or
// restored, and DecodeFileData, which fills them from a record of MFTImage.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ntfs/mft_record.h"

namespace vantrel {

struct TMFTFile {
    int64_t RecordNumber = 0;
    int64_t ParentNumber = 0;
    std::string Name;
    std::string Path;
    int64_t Size = 0;
    int64_t Time = 0;  // creation time, UTC file time (shown in local time)
    bool Resident = false;
    int32_t ResidentLength = 0;
    std::vector<unsigned char> ResidentData;
    std::vector<std::string> RunList;  // "LCN=length" lines, in run order
};

// Decodes the $DATA attribute of the record at position in image into file:
// the resident bytes, or the real size and the run list. Applies the fix-up
// first. A record without a usable $DATA attribute leaves Size 0. pump runs
// once per attribute and once per run. False when the position lies outside
// the image.
bool DecodeFileData(MftImage& image, int64_t position, TMFTFile& file, const std::function<void()>& pump);

}  // namespace vantrel
