/*
 * Overwrites memory with zeros that the compiler may not drop.
 */
#include <windows.h>

#include "platform/secret_text.h"

namespace vantrel::platform {

void WipeBytes(void* data, size_t size) { SecureZeroMemory(data, size); }

}  // namespace vantrel::platform
