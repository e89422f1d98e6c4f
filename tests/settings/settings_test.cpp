/*
 * Checks how settings are loaded and stored, how folders are chosen, how path macros expand and
 * how language texts are looked up. The SettingsTest fixture points XDG_CONFIG_HOME at a temporary
 * folder, so a test can store values and then call LoadSettings or InitFolders again, as the next
 * program start would. The last two tests need no such setup: one passes in a filled Folders, the
 * other a folder of language files.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/language_file.h"
#include "settings/settings.h"
#include "util/ini_file.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using platform::RegistryRoot;

#ifndef _WIN32
// Each test gets a configuration folder of its own.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        saved_ = old ? old : "";
        hadOld_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    std::string SettingsFile() const { return platform::SettingsFilePath(); }
    test::TempDir dir_;
    std::string saved_;
    // Tells a variable that was unset from one set to an empty string, which saved_ alone cannot
    // do.
    bool hadOld_ = false;
};

TEST_F(SettingsTest, FirstStartWritesEveryDefault) {
    Settings s = LoadSettings();
    EXPECT_EQ(s.Language, 1);
    EXPECT_TRUE(s.ShowNote && s.ShowAllFiles && s.ShowLastWindow1);
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kSettingsKey, false);
    // The folder starts out empty, so the key exists only if LoadSettings wrote it. ASSERT ends
    // the test here because the lines below dereference the key.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("DisplayName"), "Vantrel");
    EXPECT_EQ(key->ReadString("Version"), "2.5");
    for (const char* name : {"Language", "ShowNote", "ShowAllFiles", "ShowLastWindow1", "ShowLastWindow2"}) {
        EXPECT_EQ(key->TypeOf(name), platform::RegistryValueType::Integer) << name;
        EXPECT_EQ(key->ReadInteger(name), 1) << name;
    }
}

TEST_F(SettingsTest, StoredValuesAreRead) {
    WriteRegBool(RegistryRoot::CurrentUser, kSettingsKey, "ShowAllFiles", false);
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kSettingsKey, true);
    key->WriteInteger("ShowNote", 2);
    key->WriteInteger("Language", 7);
    Settings s = LoadSettings();
    EXPECT_FALSE(s.ShowAllFiles);
    EXPECT_TRUE(s.ShowNote);  // any non-zero integer
    EXPECT_EQ(s.Language, 7);
    EXPECT_EQ(key->ReadInteger("Language"), 7);  // left as it was
    // The unknown number 7 survives loading; the fall-back to English comes only when a file name
    // is chosen.
    EXPECT_EQ(std::string(LanguageFile::FileNameFor(s.Language)), "English.ini");
}

TEST_F(SettingsTest, CorruptOrUnreadableFileNeverStopsTheProgram) {
    std::filesystem::create_directories(dir_.Path() / "vantrel");
    // The NUL is added as a one-character string, since a literal beginning with it would convert
    // to an empty std::string. The junk lines come before the proper section header, so the reader
    // has to get past them to reach the two bad values.
    test::WriteWholeFile(SettingsFile(), std::string(1, '\0') +
                                             "\xFF[[[\n=\n[HKEY_CURRENT_USER\\SOFTWARE\\Oskerby\\Vantrel]\n"
                                             "Language=dword:zz\nShowNote=sz:\"x\n");
    Settings s = LoadSettings();
    EXPECT_EQ(s.Language, 0);  // a malformed integer reads as 0, like a damaged registry value
    EXPECT_TRUE(s.ShowNote);   // a string where an integer belongs keeps the default
    // The file has to go first: create_directories cannot make a folder where a regular file
    // stands.
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directories(SettingsFile());  // the file is a folder now: nothing can be written
    s = LoadSettings();
    // With nothing to read, the default 1 applies, unlike the 0 that the malformed integer gave
    // above.
    EXPECT_EQ(s.Language, 1);
}

TEST_F(SettingsTest, ReadRegStringReadsStringsOnly) {
    WriteRegString(RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", "/home/Me/Restored Files");
    WriteRegBool(RegistryRoot::CurrentUser, kSettingsKey, "Flag", true);
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kSettingsKey, "SaveDir"), "/home/Me/Restored Files");
    // A value of another type, a missing value and a missing key give the same empty string, so
    // callers cannot tell them apart.
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kSettingsKey, "Flag"), "");
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kSettingsKey, "Missing"), "");
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, "SOFTWARE\\Nobody", "X"), "");
}

// The restore folder chosen in the options serves from one start to the next.
TEST_F(SettingsTest, ChosenRestoreFolderServesAtTheNextStart) {
    EXPECT_EQ(InitFolders().RestoreFolder, InitFolders().DefaultRestoreFolder);
    WriteRegString(RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", "/data/Rescued Files");
    EXPECT_EQ(InitFolders().RestoreFolder, "/data/Rescued Files");
    // An empty SaveDir counts as a missing one, so storing it brings the default folder back.
    WriteRegString(RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", "");  // none chosen
    EXPECT_EQ(InitFolders().RestoreFolder, InitFolders().DefaultRestoreFolder);
}

TEST_F(SettingsTest, DesktopFolderComesFromTheUserDirsAndKeepsItsCase) {
    test::WriteWholeFile(dir_.File("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"/srv/Some User/Schreibtisch\"\n");
    Folders f = InitFolders();
    EXPECT_EQ(f.DefaultRestoreFolder, "/srv/Some User/Schreibtisch/Restored Files");
    EXPECT_EQ(f.RestoreFolder, f.DefaultRestoreFolder);
    EXPECT_EQ(f.ProgramFilesFolder, "/opt/");
    // The profile and program files folders end in a slash but ProgramFolder does not, which
    // matters to code that joins paths.
    EXPECT_EQ(f.UserProfileFolder.back(), '/');
    EXPECT_FALSE(f.ProgramFolder.empty());
    EXPECT_NE(f.ProgramFolder.back(), '/');
    // In the build, the language files lie beside the test program; an
    // installed program's in share/vantrel is checked by tools/package-check.sh.
    EXPECT_EQ(f.ResourceFolder, f.ProgramFolder);
}
#endif

// Text outside the macros is upper-cased, while a folder put in for a macro keeps its case. Macro
// names match in either case and at each occurrence, and the folder's closing backslash merges
// with the one after the macro: %userprofile%\x gives C:\Users\me\X. Unknown names such as
// %WINDIR% stay as they are.
TEST(ExpandPathMacros, Examples) {
    Folders f;
    f.WindowsFolder = "C:\\Windows\\";
    f.ProgramFilesFolder = "C:\\Program Files\\";
    f.UserProfileFolder = "C:\\Users\\me\\";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\tools\\app.exe", "C:\\TOOLS\\APP.EXE"},
        {"%SystemRoot%\\system32\\notepad.exe %1", "C:\\Windows\\SYSTEM32\\NOTEPAD.EXE %1"},
        {"%WINDIR%", "%WINDIR%"},
        {"%ProgramFiles%\\a;%PROGRAMFILES%\\b", "C:\\Program Files\\A;C:\\Program Files\\B"},
        {"%userprofile%\\x", "C:\\Users\\me\\X"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandPathMacros(c.in, f), c.out) << c.in;
}

TEST(LanguageFile, LookupRules) {
    test::TempDir dir;
    // The section and key differ in case from the lookups below, and the spaces around Ja must be
    // trimmed.
    test::WriteWholeFile(dir.File("German.ini"), "[buttons]\nCLOSE=Schließen\nYes=  Ja  \nNo=\n");
    LanguageFile german = LanguageFile::ForLanguage(dir.Path().string(), 2);
    EXPECT_EQ(german.LangText("Buttons", "Close", "Close"), "Schließen");
    EXPECT_EQ(german.LangText("Buttons", "Yes", "Yes"), "Ja");
    EXPECT_EQ(german.LangText("Buttons", "No", "No"), "");  // present but empty
    EXPECT_EQ(german.LangText("Buttons", "Stop", "Stop"), "Stop");
    LanguageFile missing = LanguageFile::ForLanguage(dir.Path().string(), 3);  // no French.ini
    EXPECT_EQ(missing.LangText("Buttons", "Close", "Close"), "Close");
    for (int language : {0, 1, 6, -1, 7}) EXPECT_STREQ(LanguageFile::FileNameFor(language), "English.ini");
    // The file is read at every lookup.
    test::WriteWholeFile(dir.File("German.ini"), "[Buttons]\nClose=Zu\n");
    EXPECT_EQ(german.LangText("Buttons", "Close", "Close"), "Zu");
}

}  // namespace
}  // namespace vantrel
