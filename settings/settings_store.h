#pragma once
// A small registry: roots, keys given as backslash paths, and named values
// that are strings or 32-bit integers. On Windows this is the registry itself.
// On Linux the values live in one file in the user's configuration folder
// ($XDG_CONFIG_HOME/vantrel/settings.ini, else ~/.config/vantrel/settings.ini),
// rewritten atomically on every change; a missing, unreadable or damaged file
// reads as missing values. A few values that the program asks of Windows are
// answered from Linux's own facts (the desktop folder from the XDG user dirs,
// "ProgramFilesDir" as /opt); the classes root holds nothing on Linux.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };
enum class RegistryValueType { String, ExpandString, Integer, Other };

class SettingsKey {
public:
    virtual ~SettingsKey() = default;

    // Opens a key; with create, missing keys along the path are made. nullptr on failure.
    static std::unique_ptr<SettingsKey> Open(RegistryRoot root, std::string_view path, bool create);

    // The value's type, or nullopt when there is no such value. An empty name
    // means the key's default value.
    virtual std::optional<RegistryValueType> TypeOf(std::string_view name) const = 0;
    virtual std::string ReadString(std::string_view name) const = 0;
    virtual int32_t ReadInteger(std::string_view name) const = 0;
    virtual bool WriteString(std::string_view name, std::string_view value) = 0;
    virtual bool WriteInteger(std::string_view name, int32_t value) = 0;
};

#ifndef _WIN32
// Where the Linux settings file lives.
std::string SettingsFilePath();
#endif

}  // namespace vantrel::platform
