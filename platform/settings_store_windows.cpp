/*
 * Reads and writes registry values through one open key. SettingsKey::Open opens or creates the
 * key and passes the handle to a RegistryKey, which closes it when destroyed. Reads turn a missing
 * value or a wrong type into an empty string or 0, so a caller who must tell these from stored
 * values asks TypeOf. Names and text go through the ANSI calls, in the process's ANSI code page.
 */
#include <windows.h>

#include "platform/settings_store.h"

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
        // A string_view need not end in a NUL, which the registry call requires; the copy adds it.
        std::string n(name);
        if (RegQueryValueExA(key_, n.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return std::nullopt;
        switch (type) {
            case REG_SZ: return RegistryValueType::String;
            case REG_EXPAND_SZ: return RegistryValueType::ExpandString;
            case REG_DWORD: return RegistryValueType::Integer;
            default: return RegistryValueType::Other;
        }
    }

    std::string ReadString(std::string_view name) const override {
        std::string n(name);
        DWORD type = 0, size = 0;
        // With no buffer the call reports only type and size in bytes; the second call fetches the
        // data. If the value grows in between, that call fails and the result is empty.
        if (RegQueryValueExA(key_, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
        // Expandable strings are accepted too, but their %NAME% parts come back unexpanded.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
        std::string value(size, '\0');
        if (RegQueryValueExA(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
            ERROR_SUCCESS)
            return {};
        // The size counts any stored terminator: "abc" written by WriteString comes back as 4
        // bytes and is trimmed to 3.
        value.resize(size);
        while (!value.empty() && value.back() == '\0') value.pop_back();
        return value;
    }

    int32_t ReadInteger(std::string_view name) const override {
        std::string n(name);
        // The size limits the read to 4 bytes; a longer value makes the call fail and gives 0.
        DWORD type = 0, value = 0, size = sizeof value;
        if (RegQueryValueExA(key_, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return 0;
        // The bits are kept, so a stored 0xFFFFFFFF reads as -1, the reverse of the cast in
        // WriteInteger.
        return static_cast<int32_t>(value);
    }

    bool WriteString(std::string_view name, std::string_view value) override {
        std::string n(name), v(value);
        // The byte count of a REG_SZ value must include its NUL, hence the + 1.
        return RegSetValueExA(key_, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                              static_cast<DWORD>(v.size() + 1)) == ERROR_SUCCESS;
    }

    bool WriteInteger(std::string_view name, int32_t value) override {
        std::string n(name);
        DWORD v = static_cast<DWORD>(value);
        return RegSetValueExA(key_, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<SettingsKey> SettingsKey::Open(RegistryRoot root, std::string_view path, bool create) {
    std::string p(path);
    HKEY key = nullptr;
    // Creating also opens a key that exists, and only this way asks for write access; through a
    // key opened with create false, the Write methods return false.
    LONG status = create ? RegCreateKeyExA(RootHandle(root), p.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                           &key, nullptr)
                         : RegOpenKeyExA(RootHandle(root), p.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RegistryKey>(key);
}

}  // namespace vantrel::platform
