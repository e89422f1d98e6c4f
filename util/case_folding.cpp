/*
 * Brings text to one letter case so that names can be compared, through a table read from a volume
 * or, when none is held, the platform's mapping. The text overload returns early for pure ASCII
 * and otherwise folds each decoded character through the other overload.
 */
#include "util/case_folding.h"

#include "platform/text_encoding.h"

namespace vantrel::util {

namespace {
constexpr size_t kUnits = 65536;
}  // namespace

std::optional<CaseFolding> CaseFolding::FromUpcaseTable(const unsigned char* bytes, size_t size) {
    if (!bytes || size < 2 * kUnits) return std::nullopt;
    auto table = std::make_shared<std::vector<char16_t>>(kUnits);
    for (size_t i = 0; i < kUnits; ++i) (*table)[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // Both Fold overloads map ASCII without the table, so a table that disagrees there is refused:
    // 'a' (97) and 'A' (65) must both give 65.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        if ((*table)[c] != c - 32 || (*table)[c - 32] != c - 32) return std::nullopt;
    CaseFolding folding;
    folding.table_ = std::move(table);
    return folding;
}

char32_t CaseFolding::Fold(char32_t c) const {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (!table_) return platform::FoldChar(c);
    return c < kUnits ? (*table_)[c] : c;
}

std::string CaseFolding::Fold(std::string_view text) const {
    std::string out(text);
    bool ascii = true;
    for (char& ch : out) {
        if (static_cast<unsigned char>(ch) >= 0x80) ascii = false;
        else if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    }
    if (ascii) return out;
    out.clear();
    for (char32_t c : platform::DecodeUtf8(text)) platform::AppendUtf8(out, Fold(c));
    return out;
}

}  // namespace vantrel::util
