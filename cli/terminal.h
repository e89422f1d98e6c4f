#pragma once
// The terminal as the core's front end: progress on stderr, questions asked on
// the terminal (answered No when there is none), and Ctrl-C as Stop.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/secret_text.h"
#include "frontend/language_file.h"
#include "frontend/time_left.h"
#include "frontend/user_prompt.h"
#include "scan/scan_events.h"

namespace vantrel::cli {

// printf to standard output or error; on Windows a console gets the text
// through its wide call, whatever its code page.
#ifdef __MINGW32__
#define VANTREL_PRINTF_LIKE __attribute__((format(gnu_printf, 2, 3)))  // mingw's C99 printf, as libstdc++ selects
#else
#define VANTREL_PRINTF_LIKE __attribute__((format(printf, 2, 3)))
#endif
void Print(std::FILE* stream, const char* format, ...) VANTREL_PRINTF_LIKE;

// A secret typed on the terminal without echo, after the prompt (on
// stderr); read as one line from standard input when that is no terminal.
// Empty when nothing could be read.
platform::SecretText ReadSecret(const std::string& prompt);

// First Ctrl-C: sets the interrupt flag (the running scan or restore stops in
// order, keeping what it has). Second Ctrl-C: ends the program at once.
void InstallInterruptHandler();
bool Interrupted();

// Whether the stream is a terminal (not a file or a pipe).
bool IsTerminal(std::FILE* stream);

class TerminalPrompt final : public UserPrompt {
public:
    bool Confirm(const std::string& question) override;
    void Inform(const std::string& message) override;
};

// The progress of a search for lost volumes on stderr (on a terminal), and
// Ctrl-C as its Stop.
class TerminalSearchProgress {
public:
    bool operator()(uint64_t done, uint64_t total);
    void End();  // clears the line

private:
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

class TerminalProgress final : public ScanEvents {
public:
    TerminalProgress(const LanguageFile& texts, bool quiet);

    void Poll() override;
    void StepStarted(ScanStep step) override;
    void PercentDone(int percent) override;
    void FilesExamined(int64_t count) override;
    void MftFound(const MftReport& report) override;
    void PartitionBytesRead(uint64_t done, uint64_t total) override;
    void UnreadableMet(uint64_t bytes) override;
    void ScanEnded() override;
    void CarvingProgress(uint64_t done, uint64_t total, size_t files) override;

    // A progress line of the restore ("File 2 of 5").
    void ShowLine(const std::string& line);
    // How the scan found the MFT ("MFT from the boot sector: 4096 records"); empty before it did.
    const std::string& MftLine() const { return mftLine_; }

private:
    void Redraw(bool force);

    const LanguageFile& texts_;
    bool quiet_;
    bool tty_;
    int step_ = 0;
    std::string stepName_;
    int percent_ = 0;
    int64_t found_ = 0;
    std::string mftLine_;
    uint64_t bytesDone_ = 0, bytesTotal_ = 0;
    TimeLeftEstimate timeLeft_;
    uint64_t unreadable_ = 0;  // bytes of the drive that could not be read  // the deep scan's read of the whole partition
    std::chrono::steady_clock::time_point stepStart_{};
    unsigned pumps_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace vantrel::cli
