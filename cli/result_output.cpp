#include "cli/result_output.h"

#include <string>

#include "platform/date_time.h"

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
        for (const FoundFile& file : results.Files(section)) visit(section, file);
}

}  // namespace

void PrintResultsTable(const ScanResults& results, std::FILE* out) {
    ForEachFile(results, [out](const std::string& section, const FoundFile& file) {
        const platform::LocalDateTimeText when = platform::FormatFileTime(file.Times.Created);
        std::fprintf(out, "%s\t%s\t%lld\t%s\t%s\t%llu\n", TableField(section).c_str(), TableField(file.Name).c_str(),
                     static_cast<long long>(file.Size), when.date.c_str(), when.time.c_str(),
                     static_cast<unsigned long long>(file.RecordPosition));
    });
}

void PrintResultsJson(const ScanResults& results, std::FILE* out) {
    bool first = true;
    std::fputs("[", out);
    ForEachFile(results, [&](const std::string& section, const FoundFile& file) {
        const platform::LocalDateTimeText when = platform::FormatFileTime(file.Times.Created);
        std::fprintf(out,
                     "%s\n  {\"section\": %s, \"name\": %s, \"size\": %lld, \"date\": %s, \"time\": %s, "
                     "\"position\": %llu}",
                     first ? "" : ",", JsonString(section).c_str(), JsonString(file.Name).c_str(),
                     static_cast<long long>(file.Size), JsonString(when.date).c_str(), JsonString(when.time).c_str(),
                     static_cast<unsigned long long>(file.RecordPosition));
        first = false;
    });
    std::fputs(first ? "]\n" : "\n]\n", out);
}

}  // namespace vantrel::cli
