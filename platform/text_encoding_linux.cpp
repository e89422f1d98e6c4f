/*
 * Folds ASCII by arithmetic and other characters through a UTF-8 locale of its own, so the
 * program's current locale has no influence.
 */
#include <cwctype>
#include <locale.h>

#include "platform/text_encoding.h"

namespace vantrel::platform {
namespace {

locale_t Utf8Locale() {
    // Made once, on first use, and kept until the program ends.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

}  // namespace

char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), Utf8Locale()));
}

}  // namespace vantrel::platform
