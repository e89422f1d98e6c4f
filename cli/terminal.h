#pragma once
// The terminal as the core's front end: progress on stderr, questions asked on
// the terminal (answered No when there is none), and Ctrl-C as Stop.
#include <atomic>
#include <chrono>
#include <string>

#include "frontend/user_prompt.h"
#include "ntfs/deleted_file_scan.h"

namespace vantrel::cli {

// First Ctrl-C: sets the interrupt flag (the running scan or restore stops in
// order, keeping what it has). Second Ctrl-C: ends the program at once.
void InstallInterruptHandler();
bool Interrupted();

class TerminalPrompt final : public UserPrompt {
public:
    bool Confirm(const std::string& question) override;
    void Inform(const std::string& message) override;
};

class TerminalProgress final : public ScanFrontEnd {
public:
    TerminalProgress(ScanFlags& flags, bool quiet);

    void Pump() override;
    void ShowStep(int step, const std::string& infoLine) override;
    void ShowPercent(int percent) override;
    void ShowFoundCount(int64_t count) override;
    void ShowMftFound(const std::string& how, const std::string& records) override;
    void ScanEnded() override;

    // A progress line of the restore ("File 2 of 5").
    void ShowLine(const std::string& line);
    // How the scan found the MFT ("MFT from the boot sector: 4096 records"); empty before it did.
    const std::string& MftLine() const { return mftLine_; }

private:
    void Redraw(bool force);

    ScanFlags& flags_;
    bool quiet_;
    bool tty_;
    int step_ = 0;
    std::string stepName_;
    int percent_ = 0;
    int64_t found_ = 0;
    std::string mftLine_;
    unsigned pumps_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace vantrel::cli
