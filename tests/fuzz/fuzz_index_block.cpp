// A folder's index block and index root over bytes of any kind: every name
// read holds together (not empty, no path separator in it), and a name in use
// is never one from the slack.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/index_block.h"

using namespace vantrel;

namespace {
void Check(const std::vector<IndexedName>& names, bool slackAllowed) {
    for (const IndexedName& name : names) {
        if (name.Name.empty() || name.Name.find('/') != std::string::npos || name.Size > name.AllocatedSize) __builtin_trap();
        if (name.InSlack && !slackAllowed) __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The block sizes a volume uses: 4 KiB mostly, down to 512 bytes.
    for (const size_t blockSize : {size_t{4096}, size_t{512}}) {
        std::vector<unsigned char> block(data, data + (size < blockSize ? size : blockSize));
        block.resize(blockSize, 0);
        Check(ReadIndexBlock(block.data(), block.size()), true);
    }
    Check(ReadIndexRoot(data, size), false);
    return 0;
}
