#pragma once
// A BitLocker recovery password as a user types it: 48 digits in eight groups
// of six, with or without dashes (or spaces) between the groups. Windows
// makes each group a multiple of 11 below 720,896, so a mistyped group is
// caught before any key is derived.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_text.h"

namespace vantrel::bitlocker {

// The password in the form "111111-222222-...", or nullopt with the reason
// (which group is wrong, counted from 1; never the digits typed) in *error,
// and that group's number in *wrongGroup (0 when no one group is wrong).
// Every copy of the digits is wiped when it goes.
std::optional<platform::SecretText> CheckRecoveryPassword(std::string_view typed, std::string* error,
                                                          int* wrongGroup = nullptr);

// The 128-bit key a recovery password stands for: each group divided by 11,
// as 16-bit little-endian values; nullopt when it is no recovery password.
std::optional<std::array<unsigned char, 16>> RecoveryPasswordKey(std::string_view typed);

}  // namespace vantrel::bitlocker
