/*
 * Cuts a shell command down to its program's path by a chain of text steps, each working on what
 * the last one left, so their order matters. Positions count from 1 and 0 means absent, which the
 * comparisons rely on.
 */
#include "app/command_program_path.h"

#include "util/trim.h"

namespace vantrel {
namespace {

// 1-based position of what in s, 0 when absent.
size_t Pos(const std::string& what, const std::string& s) {
    size_t p = s.find(what);
    return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

std::string CommandProgramPath(const std::string& command, const Folders& folders) {
    std::string s(util::Trim(command));
    if (s.empty()) return {};
    // The extensions and "START " below are compared in capitals, so they match only after this
    // step.
    s = ExpandPathMacros(s, folders);  // upper-cases first
    std::string unquoted;
    for (char c : s)
        if (c != '"') unquoted += c;
    s = unquoted;

    // In "START C:\A.EXE" the colon is at 8, so 6 characters go and the drive letter comes first.
    if (size_t p = Pos(":\\", s); p > 2) s.erase(0, p - 2);
    if (s.size() >= 2) {
        std::string t = s.substr(2);
        // Drops a second path: in "C:\A.EXE D:\B" q is 9, which keeps all before the D.
        if (size_t q = Pos(":\\", t); q > 2) s = s.substr(0, q);
    }
    for (const char* extension : {".EXE", ".DLL", ".BAT", ".CMD", ".CPL", ".APL", ".OCX"})
        if (size_t p = Pos(extension, s); p != 0) s = s.substr(0, p + 3);
    if (s.rfind("START ", 0) == 0) s.erase(0, 6);
    if (size_t c = Pos(",", s); c != 0) {
        size_t colon = Pos(":", s);
        if (c < colon) s.erase(0, c);
        size_t dot = Pos(".", s);
        if (c > dot) {
            size_t lastDot = s.rfind('.');
            // Takes the dot and three letters: "VIEW.SCR,0" becomes "VIEW.SCR".
            if (lastDot != std::string::npos) s = s.substr(0, lastDot + 4);
        }
    }
    return s;
}

}  // namespace vantrel
