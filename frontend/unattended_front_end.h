#pragma once
// The front end of a run that nobody watches (pictures for the README, the
// benchmark, fuzzing): no progress is shown, nothing is pumped, and every
// question is answered No, so nothing is ever written to a disk.
#include "frontend/user_prompt.h"
#include "frontend/scan_front_end.h"

namespace vantrel {

class UnattendedFrontEnd final : public ScanFrontEnd, public UserPrompt {
public:
    void Pump() override {}
    void ShowStep(int, const std::string&) override {}
    void ShowPercent(int) override {}
    void ShowFoundCount(int64_t) override {}
    bool Confirm(const std::string&) override { return false; }
    void Inform(const std::string&) override {}
};

}  // namespace vantrel
