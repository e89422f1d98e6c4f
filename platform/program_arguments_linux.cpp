/*
 * Copies the arguments byte for byte, with no conversion to UTF-8.
 */
#include "platform/program_arguments.h"

namespace vantrel::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace vantrel::platform
