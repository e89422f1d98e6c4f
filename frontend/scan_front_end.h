#pragma once
// What a scan shows while it runs and how it is stopped: the desktop program
// answers with its main window, the command line with its terminal.
#include <cstdint>
#include <string>

namespace vantrel {

// Set by the front end's Stop and Skip, read by the scan between units of work.
struct ScanFlags {
    bool ScanRunning = false;  // cleared by Stop
    bool SkipStep = false;     // set by Skip
};

class ScanFrontEnd {
public:
    virtual ~ScanFrontEnd() = default;
    // Runs the front end's pending work (window events, Ctrl-C); may change the flags.
    virtual void Pump() = 0;
    // The scan is prepared and about to run its steps.
    virtual void ScanStarted() {}
    virtual void ShowStep(int step, const std::string& infoLine) = 0;
    virtual void ShowPercent(int percent) = 0;
    virtual void ShowFoundCount(int64_t count) = 0;  // at each multiple of 100
    // How the MFT was found, and how many records it holds (both as texts to show).
    virtual void ShowMftFound(const std::string& how, const std::string& records) { (void)how, (void)records; }
    // The steps are over; called before the closing message, if any.
    virtual void ScanEnded() {}
};

}  // namespace vantrel
