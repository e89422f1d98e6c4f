/*
 * Passes the bytes to the stream as they are, without flushing it.
 */
#include "platform/console_text.h"

namespace vantrel::platform {

void WriteText(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

}  // namespace vantrel::platform
