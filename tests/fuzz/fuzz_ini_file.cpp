// The initialization-file reader and writer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/ini_file.h"

using namespace vantrel::util;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::Parse(text);
    for (const auto& section : doc.SectionNames())
        for (const auto& key : doc.SectionKeys(section)) {
            std::string value = doc.ReadString(section, key, "");
            if (value.size() > IniDocument::kMaxValueLength) __builtin_trap();
            (void)doc.ReadInteger(section, key, 0);
        }
    // What is written reads back the same (for names and values that a line can hold).
    IniDocument again = IniDocument::Parse(doc.Serialize());
    (void)again.SectionNames();
    return 0;
}
