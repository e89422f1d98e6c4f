#pragma once
// The program's command-line arguments as UTF-8. On Windows they are read
// from the wide command line, so that paths and names in any script arrive
// whole (the narrow argv holds the ANSI code page's approximation).
#include <string>
#include <vector>

namespace vantrel::platform {

// argv[0] included; argc and argv are the ones main() was given.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace vantrel::platform
