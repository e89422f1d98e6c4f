// The Windows backends on Windows (or Wine): the real registry and the
// physical drive paths.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "settings/settings.h"
#include "platform/drive_map.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

using platform::RegistryRoot;

constexpr const char* kTestKey = "SOFTWARE\\Oskerby\\VantrelTest";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey); }
};

TEST_F(RegistryTest, StringsComeBackUpperCasedAndIntegersAreNoStrings) {
    WriteRegString(RegistryRoot::CurrentUser, kTestKey, "SaveDir", "c:\\Users\\me\\Restored Files");
    WriteRegBool(RegistryRoot::CurrentUser, kTestKey, "ShowNote", false);
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kTestKey, "SaveDir"), "C:\\USERS\\ME\\RESTORED FILES");
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kTestKey, "ShowNote"), "");
    EXPECT_EQ(ReadRegString(RegistryRoot::CurrentUser, kTestKey, "Missing"), "");
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kTestKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->TypeOf("ShowNote"), platform::RegistryValueType::Integer);
    EXPECT_EQ(key->ReadInteger("ShowNote"), 0);
    EXPECT_FALSE(platform::SettingsKey::Open(RegistryRoot::CurrentUser, "SOFTWARE\\Oskerby\\NoSuchKey", false));
}

// The restore folder kept in the registry may hold any character: it is read
// and written through the wide calls, not the ANSI code page.
TEST_F(RegistryTest, ARestoreFolderInCyrillicComesBackWhole) {
    const std::string folder = "C:\\Users\\Юрий\\Восстановленные файлы 資料";
    WriteRegString(RegistryRoot::CurrentUser, kTestKey, "SaveDir", folder);
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kTestKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("SaveDir"), folder);
    wchar_t wide[128] = {};
    DWORD size = sizeof wide;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Oskerby\\VantrelTest", L"SaveDir", RRF_RT_REG_SZ, nullptr,
                           wide, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(wide), L"C:\\Users\\Юрий\\Восстановленные файлы 資料");

    WriteRegString(RegistryRoot::CurrentUser, kSettingsKey, "SaveDir", folder);
    EXPECT_EQ(InitFolders().RestoreFolder, folder);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "SaveDir");
}

TEST_F(RegistryTest, LoadSettingsWritesTheDefaultsIntoTheRegistry) {
    Settings s = LoadSettings();
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kSettingsKey, false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("DisplayName"), "Vantrel");
    EXPECT_EQ(key->TypeOf("ShowAllFiles"), platform::RegistryValueType::Integer);
    EXPECT_EQ(s.ShowAllFiles, key->ReadInteger("ShowAllFiles") != 0);
}

TEST(WindowsFolders, DefaultRestoreFolderIsOnTheDesktop) {
    Folders f = InitFolders();
    // The desktop folder as the registry gives it, upper-cased, then "\\Restored Files".
    EXPECT_NE(f.DefaultRestoreFolder.find("DESKTOP\\Restored Files"), std::string::npos) << f.DefaultRestoreFolder;
    EXPECT_EQ(f.WindowsFolder.back(), '\\');
}

TEST(WindowsDrives, PhysicalDrivesThenLetteredVolumes) {
    auto paths = platform::DefaultDrivePaths();
    ASSERT_LE(paths.size(), static_cast<size_t>(platform::DriveMap::kHighestDrive + 1));
    // Drive n is physical drive n, up to the highest present; volumes follow.
    size_t n = 0;
    for (; n < paths.size() && platform::VolumeLetterOf(paths[n]) == 0; ++n)
        EXPECT_EQ(paths[n], "\\\\.\\PHYSICALDRIVE" + std::to_string(n));
    char lastLetter = 0;
    for (; n < paths.size(); ++n) {
        const char letter = platform::VolumeLetterOf(paths[n]);
        ASSERT_NE(letter, 0) << paths[n];
        EXPECT_GT(letter, lastLetter);
        lastLetter = letter;
    }
}

// A restored tree deeper than 260 characters, in any script, is written:
// folders and files go through the wide calls on "\\\\?\\" paths.
TEST(WindowsPaths, DeepFoldersInAnyScriptAreMadeAndWritten) {
    test::TempDir dir;
    std::string folder = dir.Path().string();
    for (int level = 0; level < 12; ++level) folder += "\\Папка " + std::to_string(level) + " 資料 ελληνικά";
    ASSERT_GT(folder.size(), 300u);
    ASSERT_TRUE(platform::CreateFolders(folder)) << folder;
    EXPECT_TRUE(platform::FolderExists(folder));
    const std::string file = folder + "\\smile😀 Привет.txt";
    std::string error;
    auto out = platform::OutputFile::Create(file, &error);
    ASSERT_TRUE(out) << error;
    ASSERT_TRUE(out->Write("abc", 3, &error)) << error;
    ASSERT_TRUE(out->Close(&error)) << error;
    EXPECT_TRUE(platform::FileExists(file));
    EXPECT_FALSE(platform::FolderExists(file));
}

}  // namespace
}  // namespace vantrel
