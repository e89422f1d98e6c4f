#pragma once
// How each stage of a scan keeps in step with its events: it polls them
// between units of work and reads the requests there, starts its step and
// reports its percentage only when it changes.
#include <cstdint>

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
    }
    void ShowPercent(int64_t done, int64_t total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (percent != lastPercent_) {
            lastPercent_ = percent;
            events_.PercentDone(percent);
        }
    }
    ScanEvents& Events() { return events_; }

private:
    ScanEvents& events_;
    int lastPercent_ = 0;
};

}  // namespace vantrel
