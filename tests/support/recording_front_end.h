#pragma once
// A scan front end that records what the scan shows and can press Stop or
// Skip at a chosen pump of a chosen step.
#include <string>
#include <vector>

#include "ntfs/deleted_file_scan.h"

namespace vantrel::test {

class RecordingFrontEnd final : public ScanFrontEnd {
public:
    enum class Action { None, Stop, Skip };

    explicit RecordingFrontEnd(ScanFlags& flags) : flags_(flags) {}

    // Press the button at the given pump (counted from 1) within the step.
    void PressAt(int step, long pump, Action action) {
        step_ = step;
        pump_ = pump;
        action_ = action;
    }

    void Pump() override {
        if (currentStep == step_ && ++pumpsInStep_ == pump_) {
            if (action_ == Action::Stop) flags_.ScanRunning = false;
            if (action_ == Action::Skip) flags_.SkipStep = true;
        }
    }
    void ShowStep(int step, const std::string& infoLine) override {
        currentStep = step;
        pumpsInStep_ = 0;
        steps.push_back(infoLine);
    }
    void ShowPercent(int percent) override { lastPercent = percent; }
    void ShowFoundCount(int64_t count) override { foundCounts.push_back(count); }
    void ScanEnded() override { ended = true; }

    int currentStep = 0;
    int lastPercent = 0;
    bool ended = false;
    std::vector<std::string> steps;
    std::vector<int32_t> foundCounts;

private:
    ScanFlags& flags_;
    int step_ = 0;
    long pump_ = 0;
    long pumpsInStep_ = 0;
    Action action_ = Action::None;
};

}  // namespace vantrel::test
