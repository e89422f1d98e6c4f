#include "restore/restore_names.h"

#include <algorithm>
#include <cstdio>

namespace vantrel {

bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::string FallbackFileName(int row) { return "File" + std::to_string(row); }

std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder) {
    std::vector<std::string> out;
    for (size_t f = folder; f != ScanResults::kNoFolder; f = results.Folder(f).Parent) {
        const FoundFolder& found = results.Folder(f);
        const std::string part =
            found.Key.Kind == FolderKind::LostFiles ? std::string(kLostFilesPathName) : found.Name;
        if (part == ".") continue;  // the root folder: its files stay in the drive's folder
        if (IsSafeFileName(part)) {
            out.push_back(part);
            continue;
        }
        std::string escaped;
        for (char c : part) {
            if (c == '/' || c == '\\' || c == ':' || c == '\0' || c == '%' || c == '.') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                escaped += hex;
            } else {
                escaped += c;
            }
        }
        out.push_back(escaped.empty() ? "%" : escaped);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace vantrel
