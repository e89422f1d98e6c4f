/*
 * Keeps registry-like values in an ini file, one section per key, named by root and path. Each
 * value carries its type as a prefix in the text, which the reads test and strip. Every read loads
 * the file again and every write loads, changes and saves it whole, so key objects hold no values
 * and see each other's changes. Where the file has no value, a few fixed names are answered from
 * the system.
 */
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "util/ini_file.h"
#include "platform/paths.h"
#include "settings/settings_store.h"
#include "platform/system_folders.h"

namespace vantrel::platform {
namespace {

// These names begin the section names in the file; changing one would cut off the settings already
// stored under it.
const char* RootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

// The default value has an empty name, so it is filed under "@".
std::string ValueKey(std::string_view name) { return name.empty() ? std::string("@") : std::string(name); }

// Values that Windows keeps and Linux answers from its own facts.
std::optional<std::string> SystemValue(RegistryRoot root, std::string_view path, std::string_view name) {
    if (root == RegistryRoot::CurrentUser &&
        util::EqualsIgnoringAsciiCase(path, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") &&
        util::EqualsIgnoringAsciiCase(name, "Desktop"))
        return DesktopFolder();
    if (root == RegistryRoot::LocalMachine &&
        util::EqualsIgnoringAsciiCase(path, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion") &&
        util::EqualsIgnoringAsciiCase(name, "ProgramFilesDir"))
        return std::string("/opt");
    return std::nullopt;
}

// Must cover the same paths as SystemValue. A path added only there would still open as nullptr
// without create, as the file has no section for it.
bool IsSystemKey(RegistryRoot root, std::string_view path) {
    return (root == RegistryRoot::CurrentUser &&
            util::EqualsIgnoringAsciiCase(path, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")) ||
           (root == RegistryRoot::LocalMachine &&
            util::EqualsIgnoringAsciiCase(path, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
}

class FileKey final : public SettingsKey {
public:
    // section_ is built from the other two members, so root_ and path_ must stay declared before
    // it.
    FileKey(RegistryRoot root, std::string path) : root_(root), path_(std::move(path)), section_(SectionName()) {}

    std::optional<RegistryValueType> TypeOf(std::string_view name) const override {
        // The file is asked first, so a stored value overrides the system's answer.
        auto raw = Raw(name);
        if (!raw) {
            if (SystemValue(root_, path_, name)) return RegistryValueType::String;
            return std::nullopt;
        }
        // rfind with position 0 tests only the start of the text. Text with none of the three
        // prefixes is Other, which LoadSettings leaves alone.
        if (raw->rfind("dword:", 0) == 0) return RegistryValueType::Integer;
        if (raw->rfind("sz:", 0) == 0) return RegistryValueType::String;
        if (raw->rfind("expand_sz:", 0) == 0) return RegistryValueType::ExpandString;
        return RegistryValueType::Other;
    }

    std::string ReadString(std::string_view name) const override {
        auto raw = Raw(name);
        if (!raw) return SystemValue(root_, path_, name).value_or("");
        if (raw->rfind("sz:", 0) == 0) return raw->substr(3);
        // The ten characters of "expand_sz:" are cut off; variables in the rest are returned
        // unexpanded.
        if (raw->rfind("expand_sz:", 0) == 0) return raw->substr(10);
        return {};
    }

    int32_t ReadInteger(std::string_view name) const override {
        auto raw = Raw(name);
        if (!raw || raw->rfind("dword:", 0) != 0) return 0;
        // stol throws for text that is no number or is out of its range; both read as 0, the same
        // as a missing value.
        try {
            return static_cast<int32_t>(std::stol(raw->substr(6)));
        } catch (...) {
            return 0;
        }
    }

    bool WriteString(std::string_view name, std::string_view value) override {
        // The reads look for "sz:" at the very start, so they rely on the ini document giving the
        // text back without these quotes.
        return Store(name, "\"sz:" + std::string(value) + "\"");
    }

    bool WriteInteger(std::string_view name, int32_t value) override {
        // Written in decimal, sign included, as ReadInteger parses it: -1 is stored as "dword:-1".
        return Store(name, "dword:" + std::to_string(value));
    }

private:
    std::string SectionName() const { return std::string(RootName(root_)) + "\\" + path_; }

    std::optional<std::string> Raw(std::string_view name) const {
        return util::IniDocument::Load(SettingsFilePath()).Find(section_, ValueKey(name));
    }

    bool Store(std::string_view name, const std::string& encoded) {
        std::string file = SettingsFilePath();
        // SettingsFilePath puts a slash before the file name, so rfind finds one.
        std::string folder = file.substr(0, file.rfind('/'));
        if (!CreateFolders(folder)) return false;
        // Loaded just before the change, so the other values in the file are carried over into the
        // saved copy.
        util::IniDocument doc = util::IniDocument::Load(file);
        doc.WriteString(section_, ValueKey(name), encoded);
        return doc.SaveAtomically(file);
    }

    RegistryRoot root_;
    std::string path_;
    std::string section_;
};

}  // namespace

std::string SettingsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset.
    std::string base = (config && *config) ? std::string(config) : UserProfileFolder() + "/.config";
    return base + "/vantrel/settings.ini";
}

std::unique_ptr<SettingsKey> SettingsKey::Open(RegistryRoot root, std::string_view path, bool create) {
    // With create, a key object is returned without touching the file; the section appears with
    // the first value stored. Without it, the key must be a system key or have a section in the
    // file.
    if (!create && !IsSystemKey(root, path)) {
        std::string section = std::string(RootName(root)) + "\\" + std::string(path);
        bool known = false;
        for (const auto& name : util::IniDocument::Load(SettingsFilePath()).SectionNames())
            if (util::EqualsIgnoringAsciiCase(name, section)) known = true;
        if (!known) return nullptr;
    }
    return std::make_unique<FileKey>(root, std::string(path));
}

}  // namespace vantrel::platform
