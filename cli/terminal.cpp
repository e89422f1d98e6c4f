#include "cli/terminal.h"
#include "frontend/imaging_texts.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

#include "frontend/scan_texts.h"
#include "platform/console_text.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace vantrel::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

namespace {

std::atomic<bool> interrupted{false};

// Flushes because prompts and progress lines end without a line break.
void ToStderr(const std::string& text) {
    platform::WriteText(stderr, text);
    std::fflush(stderr);
}

// The first Ctrl-C finds the flag false and only sets it. The second finds it true and raises
// SIGINT again under the default action, which ends the program.
extern "C" void OnInterrupt(int) {
    if (interrupted.exchange(true)) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

}  // namespace

// Formats twice: once for the length, once into the string. The first pass uses up its argument
// list, hence the copy. The + 1 lets vsnprintf put its NUL on the string's own terminator, and a
// format error (negative size) gives an empty text.
void Print(std::FILE* stream, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    platform::WriteText(stream, text);
}

#ifndef _WIN32
namespace {

// The terminal's settings while a secret is typed without echo, put back by
// whatever signal ends the program meanwhile.
termios echoingTerminal{};
// Set before echo goes off and cleared after it is back, so a signal at any point between finds
// echoingTerminal ready to restore.
volatile sig_atomic_t echoHidden = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Restoring the default action and raising the signal again lets the program end or suspend as the
// signal demands, with echo back on.
extern "C" void RestoreEchoAndEnd(int signal) {
    if (echoHidden) tcsetattr(STDIN_FILENO, TCSANOW, &echoingTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line of standard input, byte by byte with read(), so that no stream
// buffer keeps a copy.
platform::SecretText ReadLine() {
    platform::SecretText line;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        line.Append(c);
    }
    // When input ends without a line break, c still holds the secret's last byte.
    platform::WipeBytes(&c, 1);
    // Drops the carriage return of a CRLF line: "abc\r\n" gives abc.
    if (!line.empty() && line.View().back() == '\r') {
        platform::SecretText cut(line.View().substr(0, line.size() - 1));
        line = std::move(cut);
    }
    return line;
}

}  // namespace

platform::SecretText ReadSecret(const std::string& prompt) {
    if (!isatty(STDIN_FILENO)) return ReadLine();
    ToStderr(prompt);
    if (tcgetattr(STDIN_FILENO, &echoingTerminal) != 0) return ReadLine();
    struct sigaction restore {}, previous[std::size(kEndingSignals)];
    restore.sa_handler = RestoreEchoAndEnd;
    sigemptyset(&restore.sa_mask);
    // The handlers go in before echo is turned off; otherwise a signal between the two steps could
    // leave the terminal without echo.
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &restore, &previous[i]);
    termios hidden = echoingTerminal;
    // Only ECHO is cleared, so the terminal's line editing still works while the secret is typed.
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echoHidden = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    platform::SecretText secret = ReadLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &echoingTerminal);
    echoHidden = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous[i], nullptr);
    ToStderr("\n");
    return secret;
}
#else
platform::SecretText ReadSecret(const std::string& prompt) {
    if (isatty(fileno(stdin))) ToStderr(prompt);
    platform::SecretText secret;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) secret.Append(static_cast<char>(c));
    if (!secret.empty() && secret.View().back() == '\r') secret = platform::SecretText(secret.View().substr(0, secret.size() - 1));
    return secret;
}
#endif

void InstallInterruptHandler() { std::signal(SIGINT, OnInterrupt); }
bool Interrupted() { return interrupted.load(std::memory_order_relaxed); }

// Only the five spellings below count as Yes; any other answer, or the end of input, is No.
bool TerminalPrompt::Confirm(const std::string& question) {
    if (!isatty(fileno(stdin))) {
        ToStderr(question + " [no terminal to answer: No]\n");
        return false;
    }
    ToStderr(question + " [yes/no] ");
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    return answer == "yes" || answer == "y" || answer == "Yes" || answer == "YES" || answer == "Y";
}

void TerminalPrompt::Inform(const std::string& message) { ToStderr(message + "\n"); }

TerminalProgress::TerminalProgress(const LanguageFile& texts, bool quiet)
    : texts_(texts), quiet_(quiet), tty_(isatty(fileno(stderr)) != 0) {}

void TerminalProgress::Poll() {
    // Comes before the early return so that Ctrl-C also works in quiet mode or with stderr
    // redirected.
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
    stepStart_ = std::chrono::steady_clock::now();
    timeLeft_ = TimeLeftEstimate{};
    if (quiet_) return;
    if (tty_) Redraw(true);
    else if (step == ScanStep::ReadWholePartition) ToStderr("Deep scan: " + stepName_ + "\n");
    else ToStderr("Step " + std::to_string(step_) + "/" + std::to_string(kScanSteps) + ": " + stepName_ + "\n");
}

void TerminalProgress::PercentDone(int percent) { percent_ = percent; }

void TerminalProgress::PartitionBytesRead(uint64_t done, uint64_t total) {
    bytesDone_ = done;
    bytesTotal_ = total;
}

void TerminalProgress::FilesExamined(int64_t count) { found_ = count; }

void TerminalProgress::UnreadableMet(uint64_t bytes) { unreadable_ = bytes; }

// Kept and not shown here, so that ScanPartition can print it once the scan is over.
void TerminalProgress::MftFound(const MftReport& report) {
    mftLine_ = MftFoundText(texts_, report.How) + ": " + MftRecordsText(texts_, report);
}

void TerminalProgress::ScanEnded() {
    if (!quiet_ && tty_) ToStderr("\r\033[K");
}

void TerminalProgress::CarvingProgress(uint64_t done, uint64_t total, size_t files) {
    ShowLine("Files without a record: " + std::to_string(done >> 20) + " of " + std::to_string(total >> 20) +
             " MiB read, " + std::to_string(files) + " found");
}

void TerminalProgress::ShowLine(const std::string& line) {
    if (quiet_ || !tty_) return;
    ToStderr("\r\033[K" + line);
}

bool TerminalSearchProgress::operator()(uint64_t done, uint64_t total) {
    if (Interrupted()) return false;
    const auto now = std::chrono::steady_clock::now();
    // A total of 0 would divide by zero below. True tells the search to go on, whether or not
    // anything was drawn.
    if (!isatty(fileno(stderr)) || total == 0 || now - lastDraw_ < std::chrono::milliseconds(100)) return true;
    lastDraw_ = now;
    drawn_ = true;
    ToStderr("\r\033[KSearching for lost partitions: " + std::to_string(std::min<uint64_t>(done * 100 / total, 100)) + "%");
    return true;
}

void TerminalSearchProgress::End() {
    if (drawn_) ToStderr("\r\033[K");
    drawn_ = false;
}

void TerminalProgress::Redraw(bool force) {
    auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // Sectors that could not be read, as soon as the scan meets them.
    const std::string unreadable = unreadable_ ? "  unreadable: " + ByteCountText(unreadable_) : "";
    if (step_ == static_cast<int>(ScanStep::ReadWholePartition)) {
        const double spent = std::chrono::duration<double>(now - stepStart_).count();
        timeLeft_.Report(bytesDone_, bytesTotal_, spent);
        ToStderr("\r\033[K" + stepName_ + "  " + PartitionReadText(texts_, bytesDone_, bytesTotal_, timeLeft_.SecondsLeft()) +
                 unreadable);
        return;
    }
    ToStderr("\r\033[K[" + std::to_string(step_) + "/4] " + stepName_ + "  " + std::to_string(percent_) +
             "%  files found: " + std::to_string(found_) + unreadable);
}

}  // namespace vantrel::cli
