/*
 * Works out the folders the program uses and reads or writes its settings through
 * platform::SettingsKey, which is opened anew on each call. InitFolders starts from the
 * executable's path and lets stored values or the platform's answers fill in the rest.
 * LoadSettings both reads and repairs: a missing value is written back with its default.
 * ExpandPathMacros touches no store and relies on a Folders filled beforehand, whose macro folders
 * end in a separator.
 */
#include "settings/settings.h"

#include "platform/paths.h"
#include "platform/system_folders.h"

namespace vantrel {
namespace {

using platform::RegistryRoot;
using platform::RegistryValueType;

// Changes only the bytes a to z, so the length stays the same and UTF-8 sequences pass through
// intact. ExpandPathMacros needs the equal length to compare a slice with a macro.
std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Cuts at the last separator of either kind: "/usr/bin/app" gives "/usr/bin". A root keeps its
// separator, because "C:" alone would mean the current folder of that drive.
std::string DirectoryOf(const std::string& path) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);          // "/"
    if (cut == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\"
    return path.substr(0, cut);
}

}  // namespace

Folders InitFolders() {
    Folders f;
    f.ProgramFolder = DirectoryOf(platform::ExecutablePath());
    f.ResourceFolder = f.ProgramFolder;
    // One level above the program folder: "/usr/bin" leads to "/usr/share/vantrel".
    const std::string installed = platform::JoinPath(DirectoryOf(f.ProgramFolder), "share/vantrel");
    // A language file beside the program wins, so a copy run from its own folder uses its own
    // resources even when an installed set exists.
    if (!platform::FileExists(platform::JoinPath(f.ProgramFolder, "English.ini")) && platform::FolderExists(installed))
        f.ResourceFolder = installed;
    f.WindowsFolder = platform::WithTrailingSeparator(platform::WindowsFolder());
    f.ProgramFilesFolder = platform::WithTrailingSeparator(
        ReadRegString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"));
    std::string desktop = ReadRegString(RegistryRoot::CurrentUser,
                                        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop");
    if (desktop.empty()) desktop = platform::DesktopFolder();
    f.DefaultRestoreFolder = platform::WithTrailingSeparator(desktop) + "Restored Files";
    // The folder the user chose in the options, kept as it was typed (not
    // upper-cased): it serves from one start to the next.
    f.RestoreFolder = f.DefaultRestoreFolder;
    // Read directly, since ReadRegString would upper-case the text on Windows. Opened without
    // create, so looking for the value makes no key.
    if (auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kSettingsKey, false))
        if (key->TypeOf("SaveDir") == RegistryValueType::String)
            if (std::string chosen = key->ReadString("SaveDir"); !chosen.empty()) f.RestoreFolder = std::move(chosen);
    f.UserProfileFolder = platform::WithTrailingSeparator(platform::UserProfileFolder());
    f.WritableFolder = f.ProgramFolder;
    // The per-user folder is taken only once it exists or could be made; otherwise WritableFolder
    // stays the program folder.
    if (!platform::FolderIsWritable(f.ProgramFolder)) {
        std::string perUser = platform::PerUserDataFolder();
        if (platform::CreateFolders(perUser)) f.WritableFolder = perUser;
    }
    return f;
}

std::string ExpandPathMacros(std::string_view path, const Folders& folders) {
    std::string text = UpperAscii(path);
    // One pass per macro, each over the previous pass's result, so a folder inserted by an earlier
    // pass is still searched for the later macros. Each macro includes its backslash, which the
    // folder's trailing separator replaces: "%windir%\temp" with "C:\Windows\" gives
    // "C:\Windows\TEMP".
    const std::pair<const char*, const std::string*> macros[] = {
        {"%WINDIR%\\", &folders.WindowsFolder},
        {"%SYSTEMROOT%\\", &folders.WindowsFolder},
        {"%PROGRAMFILES%\\", &folders.ProgramFilesFolder},
        {"%USERPROFILE%\\", &folders.UserProfileFolder},
    };
    for (const auto& [macro, folder] : macros) {
        std::string macroText = macro;
        std::string out;
        size_t from = 0;
        while (true) {
            // The text is upper-cased already, and so are the macros, except
            // what an earlier replacement inserted; compare ignoring case.
            size_t hit = std::string::npos;
            // The bound is written as a sum because the sizes are unsigned: subtracting would wrap
            // around for a text shorter than the macro.
            for (size_t i = from; i + macroText.size() <= text.size(); ++i) {
                if (UpperAscii(std::string_view(text).substr(i, macroText.size())) == macroText) {
                    hit = i;
                    break;
                }
            }
            if (hit == std::string::npos) break;
            out += text.substr(from, hit - from);
            out += *folder;
            // Continues behind the macro in the old text, so this pass ends even if the folder's
            // name contains the macro itself.
            from = hit + macroText.size();
        }
        out += text.substr(from);
        text = std::move(out);
    }
    return text;
}

std::string ReadRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName) {
    auto key = platform::SettingsKey::Open(root, keyPath, false);
    if (!key) return {};
    // A missing value gives nullopt, which differs from both types and so also ends in "".
    auto type = key->TypeOf(valueName);
    if (type != RegistryValueType::String && type != RegistryValueType::ExpandString) return {};
#ifdef _WIN32
    return UpperAscii(key->ReadString(valueName));
#else
    return key->ReadString(valueName);
#endif
}

void WriteRegString(RegistryRoot root, std::string_view keyPath, std::string_view valueName, std::string_view value) {
    if (auto key = platform::SettingsKey::Open(root, keyPath, true)) key->WriteString(valueName, value);
}

void WriteRegBool(RegistryRoot root, std::string_view keyPath, std::string_view valueName, bool flag) {
    // Stored as an integer because readBool in LoadSettings accepts no other type.
    WriteRegInt(root, keyPath, valueName, flag ? 1 : 0);
}

void WriteRegInt(RegistryRoot root, std::string_view keyPath, std::string_view valueName, int32_t value) {
    if (auto key = platform::SettingsKey::Open(root, keyPath, true)) key->WriteInteger(valueName, value);
}

Settings LoadSettings() {
    Settings s;
    auto key = platform::SettingsKey::Open(RegistryRoot::CurrentUser, kSettingsKey, true);
    if (!key) return s;
    // Written at every start, unlike the settings below, which are written only when missing.
    key->WriteString("DisplayName", "Vantrel");
    key->WriteString("Version", "2.5");
    // The caller passes the default in value; it is replaced only by a stored integer.
    auto readInt = [&](const char* name, int32_t& value) {
        if (key->TypeOf(name) == RegistryValueType::Integer) value = key->ReadInteger(name);
        else if (!key->TypeOf(name)) key->WriteInteger(name, value);
        // a value of another type keeps the default and is left alone
    };
    auto readBool = [&](const char* name, bool& value) {
        // Any stored number but 0 counts as true, and a stored 5 is not rewritten as 1.
        int32_t n = value ? 1 : 0;
        readInt(name, n);
        value = n != 0;
    };
    readInt("Language", s.Language);
    readBool("ShowNote", s.ShowNote);
    readBool("ShowAllFiles", s.ShowAllFiles);
    readBool("ShowLastWindow1", s.ShowLastWindow1);
    // No window consults "ShowLastWindow2"; it is still made when missing,
    // as other copies of the program expect to find it.
    bool showLastWindow2 = true;
    readBool("ShowLastWindow2", showLastWindow2);
    return s;
}

}  // namespace vantrel
