/*
 * Checks how CommandProgramPath reduces a registered command line to the path of its program, with
 * a table of commands that each exercise one step of the reduction.
 */
#include <gtest/gtest.h>

#include "app/command_program_path.h"

namespace vantrel {
namespace {

TEST(CommandProgramPath, EachStep) {
    Folders f;
    // The folder ends in a backslash and so does the macro's place in the command, yet the
    // expected path has just one between them. The folder also keeps its mixed case there, while
    // the text around it is upper-cased.
    f.WindowsFolder = "C:\\Windows\\";
    f.ProgramFilesFolder = "C:\\Program Files\\";
    f.UserProfileFolder = "C:\\Users\\me\\";
    struct Case {
        const char* what;
        const char* command;
        const char* path;
    } cases[] = {
        {"the example", "\"C:\\Program Files\\Viewer\\view.exe\" \"%1\"", "C:\\PROGRAM FILES\\VIEWER\\VIEW.EXE"},
        {"blank", "   ", ""},
        {"macros expanded", "%SystemRoot%\\system32\\NOTEPAD.EXE %1", "C:\\Windows\\SYSTEM32\\NOTEPAD.EXE"},
        {"cut to the drive letter", "cmd /c c:\\tools\\run.bat %1", "C:\\TOOLS\\RUN.BAT"},
        {"a second path cut off (the blank before it stays)", "c:\\a\\b d:\\x\\y", "C:\\A\\B "},
        {"text before the drive letter taken off", "start c:\\x\\y.cmd", "C:\\X\\Y.CMD"},
        {"START taken off", "start notepad.exe /p", "NOTEPAD.EXE"},
        {"rundll commas", "rundll32.exe shell32.dll,Control_RunDLL", "RUNDLL32.EXE"},
        {"comma before the colon", "1,c:\\app\\tool.ocx", "C:\\APP\\TOOL.OCX"},
        {"no extension", "\"c:\\programs\\viewer\" %1", "C:\\PROGRAMS\\VIEWER %1"},
    };
    // A mismatch prints the row's label and the loop goes on to the remaining rows.
    for (const auto& c : cases) EXPECT_EQ(CommandProgramPath(c.command, f), c.path) << c.what;
}

}  // namespace
}  // namespace vantrel
