#include <windows.h>
#include <shellapi.h>

#include "platform/program_arguments.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide || count != argc) {  // not the command line main() was given: keep what it was given
        if (wide) LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return out;
}

}  // namespace vantrel::platform
