#pragma once
// Scan events that record what the scan reports and can press Stop or Skip
// at a chosen poll of a chosen step.
#include <cstdint>
#include <vector>

#include "scan/scan_events.h"

namespace vantrel::test {

class RecordingEvents final : public ScanEvents {
public:
    enum class Action { None, Stop, Skip };

    // Press the button at the given poll (counted from 1) within the step.
    void PressAt(int step, long poll, Action action) {
        step_ = step;
        poll_ = poll;
        action_ = action;
    }

    void Poll() override {
        if (currentStep == step_ && ++pollsInStep_ == poll_) {
            if (action_ == Action::Stop) Requests().Stop();
            if (action_ == Action::Skip) Requests().Skip();
        }
    }
    void StepStarted(ScanStep step) override {
        currentStep = static_cast<int>(step);
        pollsInStep_ = 0;
        steps.push_back(step);
    }
    void PercentDone(int percent) override { lastPercent = percent; }
    void FilesExamined(int64_t count) override { foundCounts.push_back(count); }
    void MftFound(const MftReport& report) override { mft = report; }
    void UnreadableMet(uint64_t bytes) override { unreadableTold.push_back(bytes); }
    void ScanEnded() override { ended = true; }

    int currentStep = 0;
    int lastPercent = 0;
    bool ended = false;
    std::vector<ScanStep> steps;
    std::vector<int64_t> foundCounts;
    MftReport mft;
    std::vector<uint64_t> unreadableTold;

private:
    int step_ = 0;
    long poll_ = 0;
    long pollsInStep_ = 0;
    Action action_ = Action::None;
};

}  // namespace vantrel::test
