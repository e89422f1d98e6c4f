// The program path out of a shell command, with its path macros.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "app/command_program_path.h"

using namespace vantrel;

// Runs the input through the macro expansion and the path extraction with fixed folders, and traps
// on a path out of proportion to its command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string command(reinterpret_cast<const char*>(data), size);
    Folders folders;
    folders.WindowsFolder = "C:\\Windows\\";
    folders.ProgramFilesFolder = "C:\\Program Files\\";
    folders.UserProfileFolder = "C:\\Users\\me\\";
    (void)ExpandPathMacros(command, folders);
    std::string path = CommandProgramPath(command, folders);
    // The bound grows with the command: 3 bytes may give 124 at most.
    if (path.size() > command.size() * 20 + 64) __builtin_trap();
    return 0;
}
