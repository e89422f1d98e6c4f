#pragma once
// How each stage of a scan keeps in step with its events: it polls them
// between units of work and reads the requests there, starts its step and
// reports its percentage only when it changes.
#include <cstdint>
#include <functional>

#include "scan/scan_events.h"

namespace vantrel {

class ScanPacer {
public:
    explicit ScanPacer(ScanEvents& events) : events_(events) {}

    // Between units of work: false when the scan is stopped or skipping.
    bool Pump() {
        events_.Poll();
        const ScanRequests& requests = events_.Requests();
        return !requests.StopAsked() && !requests.SkipAsked();
    }
    // Between attributes of a record: a stop abandons the record's walk, a skip does not.
    bool AttributeStep() {
        events_.Poll();
        return !Stopped();
    }
    // Between steps: false when the scan is stopped; a skip is done with.
    bool BetweenSteps() {
        events_.Poll();
        if (Stopped()) return false;
        events_.Requests().ClearSkip();
        return true;
    }
    bool Stopped() const { return events_.Requests().StopAsked(); }

    void BeginStep(ScanStep step) {
        events_.StepStarted(step);
        events_.PercentDone(0);
        lastPercent_ = 0;
        TellUnreadable();
    }
    void ShowPercent(int64_t done, int64_t total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            events_.PercentDone(percent);
            TellUnreadable();
        }
    }
    // How many bytes of the drive are known unreadable: told to the events
    // whenever the count has grown, at each step and percent.
    void WatchUnreadable(std::function<uint64_t()> count) { unreadableCount_ = std::move(count); }
    ScanEvents& Events() { return events_; }

private:
    void TellUnreadable() {
        if (!unreadableCount_) return;
        const uint64_t now = unreadableCount_();
        if (now == unreadableTold_) return;
        unreadableTold_ = now;
        events_.UnreadableMet(now);
    }

    ScanEvents& events_;
    int lastPercent_ = 0;
    std::function<uint64_t()> unreadableCount_;
    uint64_t unreadableTold_ = 0;
};

}  // namespace vantrel
