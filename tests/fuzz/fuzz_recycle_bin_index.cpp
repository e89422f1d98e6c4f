// The Recycle Bin's index files: any bytes as a "$I" file and as an INFO2.
// What they tell must keep to the checks: a path with a drive letter.
#include <cstddef>
#include <cstdint>

#include "format/recycle_bin_index.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const std::optional<RecycledItem> item = ParseRecycleBinIndex(data, size))
        if (!IsRecycledPath(item->OriginalPath)) __builtin_trap();
    for (const Info2Record& record : ParseInfo2(data, size))
        if (!IsRecycledPath(record.Item.OriginalPath) || record.DriveLetter < 'a' || record.DriveLetter > 'z')
            __builtin_trap();
    return 0;
}
