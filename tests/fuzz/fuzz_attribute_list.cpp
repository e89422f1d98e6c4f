// The $ATTRIBUTE_LIST decoder on a value of any bytes: every entry it answers
// lies inside the value.
#include <cstddef>
#include <cstdint>

#include "format/attribute_list.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto entries = DecodeAttributeList(data, size);
    if (entries.size() > size / 0x1A) __builtin_trap();
    for (const auto& e : entries)
        if (e.RecordNumber >> 48) __builtin_trap();
    return 0;
}
