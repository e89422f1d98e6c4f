#pragma once
// How names compare without regard to letter case. NTFS compares them by the
// volume's own case table ($UpCase: for each UTF-16 unit, its upper case),
// written by the system that formatted the volume; where that table is not at
// hand, the system's simple case mapping serves. The same rule on Linux and
// Windows.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::util {

class CaseFolding {
public:
    // The system's simple case mapping.
    CaseFolding() = default;

    // A volume's $UpCase data: 65,536 little-endian units, unit n the upper
    // case of n. nullopt when the bytes are not such a table (too few, or
    // ASCII letters not mapped to their capitals).
    static std::optional<CaseFolding> FromUpcaseTable(const unsigned char* bytes, size_t size);

    // Whether the folding is the volume's own table.
    bool FromVolume() const { return table_ != nullptr; }

    // Characters beyond U+FFFF stay as they are under a volume's table (NTFS
    // folds UTF-16 units, and the units of a surrogate pair map to themselves).
    char32_t Fold(char32_t c) const;
    // UTF-8 text folded character by character.
    std::string Fold(std::string_view text) const;

private:
    std::shared_ptr<const std::vector<char16_t>> table_;
};

}  // namespace vantrel::util
