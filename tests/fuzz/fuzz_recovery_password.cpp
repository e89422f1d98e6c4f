// A recovery password as typed: any text. What is accepted is 48 digits in
// eight groups of six, each a multiple of 11 below 720,896, spelled with
// dashes; its key is the groups divided by 11. A refusal says why, and never
// with the digits typed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bitlocker/recovery_password.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<platform::SecretText> checked = bitlocker::CheckRecoveryPassword(typed, &error);
    const auto key = bitlocker::RecoveryPasswordKey(typed);
    if (checked.has_value() != key.has_value()) __builtin_trap();
    if (!checked) {
        if (error.empty()) __builtin_trap();
        // No run of six typed digits comes back in the message.
        for (size_t at = 0; at + 6 <= size; ++at) {
            const std::string_view six = typed.substr(at, 6);
            if (six.find_first_not_of("0123456789") == std::string_view::npos && error.find(six) != std::string::npos)
                __builtin_trap();
        }
        return 0;
    }
    const std::string_view spelled = checked->View();
    if (spelled.size() != 8 * 6 + 7) __builtin_trap();
    for (int group = 0; group < 8; ++group) {
        const std::string digits(spelled.substr(group * 7, 6));
        if (digits.find_first_not_of("0123456789") != std::string::npos) __builtin_trap();
        if (group < 7 && spelled[group * 7 + 6] != '-') __builtin_trap();
        const unsigned long value = std::stoul(digits);
        if (value % 11 != 0 || value >= 720896) __builtin_trap();
        if (((*key)[2 * group] | (*key)[2 * group + 1] << 8) != value / 11) __builtin_trap();
    }
    return 0;
}
