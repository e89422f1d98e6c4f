#pragma once
// Text (UTF-8) to standard output or standard error. On Windows, a stream
// attached to a console gets it through the console's wide call, so that
// every script shows whatever the console's code page; a stream redirected
// to a file or a pipe gets the UTF-8 bytes unchanged (so --json is always
// valid UTF-8).
#include <cstdio>
#include <string_view>

namespace vantrel::platform {

void WriteText(std::FILE* stream, std::string_view utf8);

}  // namespace vantrel::platform
