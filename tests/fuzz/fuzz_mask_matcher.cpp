// The wildcard mask matcher: the first line is the mask, the rest the name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/mask_matcher.h"

using namespace vantrel::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\n');
    std::string mask = text.substr(0, cut);
    std::string name = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    if (auto compiled = FileMask::Compile(mask)) {
        bool matches = compiled->Matches(name);
        if (mask == "*" && !matches) __builtin_trap();
    }
    return 0;
}
