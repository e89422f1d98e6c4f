// The names a restore gives to what it makes in one folder: whatever names a
// disk holds, each planned name is safe on every system (no separator, never
// empty, "." or ".."), within the target's length, and distinct from every
// other planned for the same folder, letter case aside. Input: the first two
// bytes set the name limit, the rest is names separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "restore/restore_names.h"
#include "util/case_folding.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t limit = (data[0] | data[1] << 8) % 400;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    FolderNamePlan plan(limit);
    const size_t effective = plan.Limit();
    util::CaseFolding folding;
    std::set<std::string> given;
    size_t start = 0, names = 0;
    while (start <= text.size() && names++ < 200) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        const std::string found = text.substr(start, end - start);
        // Each found name asked twice, as a clash on the disk asks again.
        for (int again = 0; again < 2; ++again) {
            const std::string name = plan.Next(found, "File" + std::to_string(names)).Name;
            if (name.empty() || name == "." || name == ".." || name.size() > effective) __builtin_trap();
            if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) __builtin_trap();
            if (!IsSafeFileName(name)) __builtin_trap();
            if (!given.insert(folding.Fold(name)).second) __builtin_trap();
        }
        start = end + 1;
    }
    return 0;
}
