// What the preview makes of a file's first bytes: the picture format they
// name, the text encoding they suggest, and the hex view, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/preview_picture_format.h"
#include "frontend/preview_text.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string format = PreviewPictureFormat(data, size);
    if (!format.empty() && size < 3) __builtin_trap();
    GuessTextEncoding(data, size);
    const std::string hex = HexView(data, size, 4096);
    if (size > 0 && hex.empty()) __builtin_trap();
    return 0;
}
