#include "restore/restore_names.h"

#include <cstdio>

namespace vantrel {

bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::string FallbackFileName(int row) { return "File" + std::to_string(row); }

std::vector<std::string> SectionFolders(const std::string& section) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from < section.size()) {
        size_t next = section.find('\\', from);
        std::string part = section.substr(from, next == std::string::npos ? std::string::npos : next - from);
        from = next == std::string::npos ? section.size() : next + 1;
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
    return out;
}

}  // namespace vantrel
