#pragma once
// The program file named by a shell "open" command such as
// "C:\Program Files\Viewer\view.exe" "%1": trimmed, upper-cased, path macros
// expanded, quotes removed, cut to the drive letter and to the end of the
// program's extension, with "START " and rundll-style commas taken off.
#include <string>

#include "settings/settings.h"

namespace vantrel {

std::string CommandProgramPath(const std::string& command, const Folders& folders);

}  // namespace vantrel
