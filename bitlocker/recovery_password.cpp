#include "bitlocker/recovery_password.h"

namespace vantrel::bitlocker {
namespace {

constexpr size_t kGroups = 8, kGroupDigits = 6;

// The value of the six digits at text[at..at+6).
unsigned long GroupValue(std::string_view text, size_t at) {
    unsigned long value = 0;
    for (size_t i = 0; i < kGroupDigits; ++i) value = value * 10 + static_cast<unsigned long>(text[at + i] - '0');
    return value;
}

}  // namespace

std::optional<platform::SecretText> CheckRecoveryPassword(std::string_view typed, std::string* error, int* wrongGroup) {
    if (wrongGroup) *wrongGroup = 0;
    platform::SecretText digits;
    for (char c : typed) {
        if (c >= '0' && c <= '9') digits.Append(c);
        else if (c != '-' && c != ' ') {
            if (error) *error = "a recovery password holds digits only (48 of them, in 8 groups of 6)";
            return std::nullopt;
        }
    }
    if (digits.size() != kGroups * kGroupDigits) {
        if (error) *error = "a recovery password has 48 digits (8 groups of 6); this one has " + std::to_string(digits.size());
        return std::nullopt;
    }
    platform::SecretText out;
    for (size_t g = 0; g < kGroups; ++g) {
        const unsigned long value = GroupValue(digits.View(), g * kGroupDigits);
        if (value % 11 != 0 || value >= 720896) {
            if (error) *error = "group " + std::to_string(g + 1) + " of the recovery password is mistyped";
            if (wrongGroup) *wrongGroup = static_cast<int>(g + 1);
            return std::nullopt;
        }
        if (g) out.Append('-');
        for (size_t i = 0; i < kGroupDigits; ++i) out.Append(digits.View()[g * kGroupDigits + i]);
    }
    return out;
}

std::optional<std::array<unsigned char, 16>> RecoveryPasswordKey(std::string_view typed) {
    const std::optional<platform::SecretText> checked = CheckRecoveryPassword(typed, nullptr);
    if (!checked) return std::nullopt;
    std::array<unsigned char, 16> key{};
    for (size_t g = 0; g < kGroups; ++g) {
        // The step is 7, six digits and a dash: group 1 starts at index 7. A group 111111 gives
        // 10101, or 0x2775, stored as 0x75, 0x27.
        const unsigned long value = GroupValue(checked->View(), g * (kGroupDigits + 1)) / 11;
        key[2 * g] = static_cast<unsigned char>(value & 0xFF);
        key[2 * g + 1] = static_cast<unsigned char>(value >> 8);
    }
    return key;
}

}  // namespace vantrel::bitlocker
