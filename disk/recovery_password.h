#pragma once
// A BitLocker recovery password as a user types it: 48 digits in eight groups
// of six, with or without dashes (or spaces) between the groups. Windows
// makes each group a multiple of 11 below 720,896, so a mistyped group is
// caught before any key is derived.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The password in the form "111111-222222-...", or nullopt with the reason
// (which group is wrong, counted from 1) in *error.
std::optional<std::string> CheckRecoveryPassword(std::string_view typed, std::string* error);

}  // namespace vantrel
