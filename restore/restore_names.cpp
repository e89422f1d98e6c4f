#include "restore/restore_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vantrel {
namespace {

// Characters no Windows file name may hold (the separators among them).
bool ForbiddenOnWindows(unsigned char c) {
    return c < 0x20 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
           c == '\\' || c == '|';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, with or
// without an extension and whatever their letter case.
bool IsReservedDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    static constexpr std::array<const char*, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const char* reserved : kPlain)
        if (base == reserved) return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

void AppendEscaped(std::string& out, unsigned char c) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
}

}  // namespace

bool IsSafeFileName(const std::string& name) { return !name.empty() && RestoreName(name) == name; }

std::string RestoreName(const std::string& name) {
    if (name.empty()) return {};
    size_t keptEnd = name.size();  // trailing dots and spaces, which Windows drops, are spelled out
    while (keptEnd > 0 && (name[keptEnd - 1] == '.' || name[keptEnd - 1] == ' ')) --keptEnd;
    const bool reserved = IsReservedDeviceName(name);
    bool needsEscapes = keptEnd < name.size() || reserved;
    for (unsigned char c : name) needsEscapes = needsEscapes || ForbiddenOnWindows(c);
    if (!needsEscapes) return name;
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (ForbiddenOnWindows(c) || c == '%' || i >= keptEnd || (reserved && i == 0)) AppendEscaped(out, c);
        else out += static_cast<char>(c);
    }
    return out;
}

std::string FallbackFileName(int row) { return "File" + std::to_string(row); }

std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder) {
    std::vector<std::string> out;
    for (size_t f = folder; f != ScanResults::kNoFolder; f = results.Folder(f).Parent) {
        const FoundFolder& found = results.Folder(f);
        const std::string part =
            found.Key.Kind == FolderKind::LostFiles ? std::string(kLostFilesPathName) : found.Name;
        if (part == ".") continue;  // the root folder: its files stay in the drive's folder
        const std::string name = RestoreName(part);
        out.push_back(name.empty() ? "%" : name);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace vantrel
