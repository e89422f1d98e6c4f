/*
 * Overwrites memory through OpenSSL, whose call the compiler does not drop.
 */
#include <openssl/crypto.h>

#include "platform/secret_text.h"

namespace vantrel::platform {

void WipeBytes(void* data, size_t size) { OPENSSL_cleanse(data, size); }

}  // namespace vantrel::platform
