// The Windows backends on Windows (or Wine): the real registry and the
// physical drive paths.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "settings/settings.h"
#include "platform/output_folder.h"
#include "platform/drive_map.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/wide_text_windows.h"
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
    auto target = platform::OutputFolder::OpenChosen(folder, &error);
    ASSERT_TRUE(target) << error;
    std::unique_ptr<platform::OutputFile> out;
    ASSERT_EQ(target->CreateFile("smile😀 Привет.txt", &out, &error), platform::EntryOutcome::Made) << error;
    ASSERT_TRUE(out->Write("abc", 3, &error)) << error;
    ASSERT_TRUE(out->Close(&error)) << error;
    EXPECT_TRUE(platform::FileExists(file));
    EXPECT_FALSE(platform::FolderExists(file));
    EXPECT_EQ(target->CreateFile("smile😀 Привет.txt", &out, &error), platform::EntryOutcome::Taken);
}

// Makes folder a junction (a mount point reparse point) to target; false
// where the system cannot.
bool MakeJunction(const std::string& folder, const std::string& target) {
    if (!CreateDirectoryW(platform::Wide(folder).c_str(), nullptr)) return false;
    HANDLE h = CreateFileW(platform::Wide(folder).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::wstring substitute = L"\\??\\" + platform::Wide(target), print = platform::Wide(target);
    std::vector<unsigned char> buffer(8 + 8 + (substitute.size() + print.size() + 2) * 2);
    auto put16 = [&](size_t at, size_t value) { buffer[at] = value & 0xFF, buffer[at + 1] = (value >> 8) & 0xFF; };
    const uint32_t tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, buffer.size() - 8);                        // data length
    put16(8, 0);                                        // substitute name offset
    put16(10, substitute.size() * 2);                   // and length
    put16(12, (substitute.size() + 1) * 2);             // print name offset
    put16(14, print.size() * 2);                        // and length
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * 2);
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * 2, print.c_str(), (print.size() + 1) * 2);
    DWORD got = 0;
    const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      nullptr, 0, &got, nullptr);
    CloseHandle(h);
    return made;
}

// A junction in the restore folder to a folder elsewhere is never entered:
// the folder that would go there is made beside it.
TEST(WindowsPaths, JunctionInTheRestoreFolderIsNeverEntered) {
    test::TempDir dir, outside;
    if (!MakeJunction(dir.File("0"), outside.Path().string())) GTEST_SKIP() << "no junctions here";
    std::string error;
    auto target = platform::OutputFolder::OpenChosen(dir.Path().string(), &error);
    ASSERT_TRUE(target) << error;
    std::unique_ptr<platform::OutputFolder> folder;
    EXPECT_EQ(target->OpenFolder("0", &folder, &error), platform::EntryOutcome::Taken) << error;
    EXPECT_FALSE(folder);
    ASSERT_EQ(target->OpenFolder("0 (2)", &folder, &error), platform::EntryOutcome::Made) << error;
    std::unique_ptr<platform::OutputFile> out;
    ASSERT_EQ(folder->CreateFile("a.txt", &out, &error), platform::EntryOutcome::Made) << error;
    ASSERT_TRUE(out->Close(&error));
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    // A folder made earlier is entered again.
    EXPECT_EQ(target->OpenFolder("0 (2)", &folder, &error), platform::EntryOutcome::Entered) << error;
}

}  // namespace
}  // namespace vantrel
