/*
 * Checks a typed recovery password, brings it into one dashed form and packs it into 16 bytes. The
 * packing starts from the checked form, so its group positions and value ranges are already
 * certain.
 */
#include "disk/recovery_password.h"

namespace vantrel {

std::optional<std::string> CheckRecoveryPassword(std::string_view typed, std::string* error) {
    std::string digits;
    for (char c : typed) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != '-' && c != ' ') {
            if (error) *error = "a recovery password holds digits only (48 of them, in 8 groups of 6)";
            return std::nullopt;
        }
    }
    if (digits.size() != 48) {
        if (error) *error = "a recovery password has 48 digits (8 groups of 6); this one has " + std::to_string(digits.size());
        return std::nullopt;
    }
    std::string out;
    for (int g = 0; g < 8; ++g) {
        const std::string group = digits.substr(static_cast<size_t>(g) * 6, 6);
        const unsigned long value = std::stoul(group);
        // 720,896 is 11 x 65,536, so a group that passes gives at most 65,535 when divided by 11
        // and fits in two bytes.
        if (value % 11 != 0 || value >= 720896) {
            if (error) *error = "group " + std::to_string(g + 1) + " (" + group + ") of the recovery password is mistyped";
            return std::nullopt;
        }
        out += (g ? "-" : "") + group;
    }
    return out;
}

std::optional<std::array<unsigned char, 16>> RecoveryPasswordKey(std::string_view typed) {
    const std::optional<std::string> checked = CheckRecoveryPassword(typed, nullptr);
    if (!checked) return std::nullopt;
    std::array<unsigned char, 16> key{};
    for (size_t g = 0; g < 8; ++g) {
        // Groups lie 7 characters apart because of the dashes. The quotient is stored low byte
        // first: "002816" gives 256, stored as 00 01.
        const unsigned long value = std::stoul(checked->substr(g * 7, 6)) / 11;
        key[2 * g] = static_cast<unsigned char>(value & 0xFF);
        key[2 * g + 1] = static_cast<unsigned char>(value >> 8);
    }
    return key;
}

}  // namespace vantrel
