/*
 * Reads and writes the values of one Windows registry key behind the SettingsKey interface.
 * SettingsKey::Open maps the root to a predefined handle, opens or creates the key and passes the
 * handle to a RegistryKey, which closes it on destruction. Names and text are converted with Wide
 * and Utf8 on the way in and out.
 */
#include <windows.h>

#include "settings/settings_store.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {
namespace {

HKEY RootHandle(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
        case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
        case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    }
    return HKEY_CURRENT_USER;
}

class RegistryKey final : public SettingsKey {
public:
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() override { RegCloseKey(key_); }

    std::optional<RegistryValueType> TypeOf(std::string_view name) const override {
        DWORD type = 0;
        const std::wstring n = Wide(name);
        if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return std::nullopt;
        switch (type) {
            case REG_SZ: return RegistryValueType::String;
            case REG_EXPAND_SZ: return RegistryValueType::ExpandString;
            case REG_DWORD: return RegistryValueType::Integer;
            default: return RegistryValueType::Other;
        }
    }

    // Queries twice, first for type and size, then for the data. A missing value, another type, or
    // data that outgrew the first size gives an empty string. REG_EXPAND_SZ text comes back with
    // its variables unexpanded.
    std::string ReadString(std::string_view name) const override {
        const std::wstring n = Wide(name);
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
        // The size counts bytes and may be odd: 7 bytes give 7 / 2 + 1 = 4 characters, room for 8
        // bytes.
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
            ERROR_SUCCESS)
            return {};
        // Stored text may or may not end in zeros, so trailing ones are dropped.
        value.resize(size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return Utf8(value);
    }

    // A failed read and a stored 0 both give 0; TypeOf tells a missing value apart.
    int32_t ReadInteger(std::string_view name) const override {
        const std::wstring n = Wide(name);
        DWORD type = 0, value = 0, size = sizeof value;
        if (RegQueryValueExW(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return 0;
        return static_cast<int32_t>(value);
    }

    bool WriteString(std::string_view name, std::string_view value) override {
        const std::wstring n = Wide(name), v = Wide(value);
        // The byte count includes the terminator: "ab" takes (2 + 1) * 2 = 6 bytes.
        return RegSetValueExW(key_, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                              static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    bool WriteInteger(std::string_view name, int32_t value) override {
        const std::wstring n = Wide(name);
        DWORD v = static_cast<DWORD>(value);
        return RegSetValueExW(key_, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

// With create, an existing key is opened and a missing one made, both writable. Without it the
// handle is read-only, so writes return false. Failure gives null.
std::unique_ptr<SettingsKey> SettingsKey::Open(RegistryRoot root, std::string_view path, bool create) {
    const std::wstring p = Wide(path);
    HKEY key = nullptr;
    LONG status = create ? RegCreateKeyExW(RootHandle(root), p.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                           &key, nullptr)
                         : RegOpenKeyExW(RootHandle(root), p.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RegistryKey>(key);
}

}  // namespace vantrel::platform
