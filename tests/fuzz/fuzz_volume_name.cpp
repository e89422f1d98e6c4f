// The volume's label from bytes of any kind taken as the $Volume file's
// record, of each record size a volume uses: a label read is valid UTF-8 of
// no more than NTFS's 128 units.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/volume_name.h"
#include "platform/text_encoding.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const size_t recordSize : {size_t{1024}, size_t{4096}, size}) {
        std::vector<unsigned char> record(data, data + (size < recordSize ? size : recordSize));
        record.resize(recordSize, 0);
        const std::optional<std::string> label = VolumeNameOfRecord(record);
        if (label && (label->size() > 128 * 3 || platform::DecodeUtf8(*label).size() > 128)) __builtin_trap();
    }
    return 0;
}
