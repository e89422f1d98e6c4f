#include "cli/terminal.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "frontend/scan_texts.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace vantrel::cli {
namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
    if (interrupted.exchange(true)) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

}  // namespace

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }
bool Interrupted() { return interrupted.load(std::memory_order_relaxed); }

bool TerminalPrompt::Confirm(const std::string& question) {
    if (!isatty(fileno(stdin))) {
        std::cerr << question << " [no terminal to answer: No]\n";
        return false;
    }
    std::cerr << question << " [yes/no] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "yes" || answer == "y" || answer == "Yes" || answer == "YES" || answer == "Y";
}

void TerminalPrompt::Inform(const std::string& message) { std::cerr << message << "\n"; }

TerminalProgress::TerminalProgress(const LanguageFile& texts, bool quiet)
    : texts_(texts), quiet_(quiet), tty_(isatty(fileno(stderr)) != 0) {}

void TerminalProgress::Poll() {
    if (Interrupted()) Requests().Stop();
    // The clock is looked at only every 4096 calls: the pump runs per record
    // and per attribute, and must cost next to nothing.
    if (quiet_ || !tty_ || (++pumps_ & 4095) != 0) return;
    Redraw(false);
}

void TerminalProgress::StepStarted(ScanStep step) {
    step_ = static_cast<int>(step);
    stepName_ = StepText(texts_, step);
    percent_ = 0;
    if (quiet_) return;
    if (tty_) Redraw(true);
    else std::cerr << "Step " << step_ << "/" << kScanSteps << ": " << stepName_ << "\n";
}

void TerminalProgress::PercentDone(int percent) { percent_ = percent; }

void TerminalProgress::FilesExamined(int64_t count) { found_ = count; }

void TerminalProgress::MftFound(const MftReport& report) {
    mftLine_ = MftFoundText(texts_, report.How) + ": " + MftRecordsText(texts_, report);
}

void TerminalProgress::ScanEnded() {
    if (!quiet_ && tty_) std::cerr << "\r\033[K" << std::flush;
}

void TerminalProgress::ShowLine(const std::string& line) {
    if (quiet_ || !tty_) return;
    std::cerr << "\r\033[K" << line << std::flush;
}

bool TerminalSearchProgress::operator()(uint64_t done, uint64_t total) {
    if (Interrupted()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!isatty(fileno(stderr)) || total == 0 || now - lastDraw_ < std::chrono::milliseconds(100)) return true;
    lastDraw_ = now;
    drawn_ = true;
    std::cerr << "\r\033[KSearching for lost partitions: " << std::min<uint64_t>(done * 100 / total, 100) << "%"
              << std::flush;
    return true;
}

void TerminalSearchProgress::End() {
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
    drawn_ = false;
}

void TerminalProgress::Redraw(bool force) {
    auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    std::cerr << "\r\033[K[" << step_ << "/4] " << stepName_ << "  " << percent_ << "%  files found: " << found_
              << std::flush;
}

}  // namespace vantrel::cli
