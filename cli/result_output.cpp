#include "cli/result_output.h"

#include <string>

namespace vantrel::cli {
namespace {

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Tabs and line breaks inside a name would break the line format.
std::string TableField(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

template <class Visit>
void ForEachFile(const ScanResults& results, Visit&& visit) {
    for (const auto& section : results.SectionNames())
        for (const auto& name : results.ReadSection(section))
            if (auto value = ParseResultValue(results.Read(section, name))) visit(section, name, *value);
}

}  // namespace

void PrintResultsTable(const ScanResults& results, std::FILE* out) {
    ForEachFile(results, [out](const std::string& section, const std::string& name, const ResultValue& v) {
        std::fprintf(out, "%s\t%s\t%s\t%s\t%s\t%d\n", TableField(section).c_str(), TableField(name).c_str(),
                     v.Size.c_str(), v.Date.c_str(), v.Time.c_str(), v.Position);
    });
}

void PrintResultsJson(const ScanResults& results, std::FILE* out) {
    bool first = true;
    std::fputs("[", out);
    ForEachFile(results, [&](const std::string& section, const std::string& name, const ResultValue& v) {
        std::fprintf(out, "%s\n  {\"section\": %s, \"name\": %s, \"size\": %s, \"date\": %s, \"time\": %s, \"position\": %d}",
                     first ? "" : ",", JsonString(section).c_str(), JsonString(name).c_str(),
                     v.Size.empty() ? "0" : v.Size.c_str(), JsonString(v.Date).c_str(), JsonString(v.Time).c_str(),
                     v.Position);
        first = false;
    });
    std::fputs(first ? "]\n" : "\n]\n", out);
}

}  // namespace vantrel::cli
