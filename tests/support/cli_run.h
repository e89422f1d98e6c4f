#pragma once
// vantrel-cli run as a user runs it: shell words for arguments, no terminal
// on standard input, settings in a folder of the test's own.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace vantrel::test {

struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs cli with args; its output, its errors and its settings go to files in
// work; its standard input is the file input.
inline CliRun RunCli(const std::string& cli, const std::string& args, const TempDir& work,
                     const std::string& input = "/dev/null") {
    const std::string out = work.File("stdout"), err = work.File("stderr");
    const std::string command = "XDG_CONFIG_HOME='" + work.File("config") + "' '" + cli + "' " + args + " >'" + out +
                                "' 2>'" + err + "' <'" + input + "'";
    const int status = std::system(command.c_str());
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto o = ReadWholeFile(out), e = ReadWholeFile(err);
    run.out.assign(o.begin(), o.end());
    run.err.assign(e.begin(), e.end());
    return run;
}

}  // namespace vantrel::test
