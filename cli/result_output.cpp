/*
 * Writes the files of a scan as tab-separated lines or as a JSON array. Both forms walk the
 * results through the same filtered loop, so they list the same files in the same order, and both
 * take local dates from a cache of texts. Output gathers in a buffer and is written once it
 * reaches 64 KiB, at the end of a whole line or object. What could break the format is replaced by
 * spaces in the table and escaped in JSON; for a terminal, names are also made printable first.
 */
#include "cli/result_output.h"

#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/console_text.h"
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

// An NTFS time (100-nanosecond units since 1601, UTC) in ISO 8601, UTC, to the
// second: "2026-12-15T12:22:54Z"; null for no time.
std::string Iso8601Utc(int64_t fileTime) {
    constexpr int64_t kUnixEpoch = 116444736000000000;
    // Catches zero and every other time before 1970, and so keeps the day count below from being
    // negative, where division would round the wrong way. The answer carries its own quotes, or is
    // a bare null, so callers add none.
    if (fileTime < kUnixEpoch) return "null";
    const int64_t seconds = (fileTime - kUnixEpoch) / 10000000;
    int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    days += 719468;
    // Days now count from 1 March of year 0, which puts a leap day at the end of its year; an era
    // is 400 years, or 146097 days. For 1970-01-01 the count is 719468: era 4, dayOfEra 135080,
    // yearOfEra 369, dayOfYear 306.
    const int64_t era = days / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five of them from there take 153 days. Day 306 gives 1532
    // / 153 = 10, then day 306 - 306 + 1 = 1 and month 10 - 9 = 1.
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February belong to the year that began the March before, so they need one more:
    // 369 + 1600 + 1 = 1970.
    const int64_t year = yearOfEra + era * 400 + (month <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "\"%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ\"", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return text;
}

// The share of a file that can still be recovered, or unknown when the
// volume's cluster bitmap could not be read.
std::string RecoverableText(const FoundFile& file, const char* unknown) {
    return file.RecoverablePercent == kUnknownRecoverable ? unknown : std::to_string(file.RecoverablePercent);
}

// Where the Recycle Bin kept a file and what its index said, or null.
std::string RecycleBinJson(const FoundFile& file) {
    if (!file.Recycled) return "null";
    const RecycleBinMark& mark = *file.Recycled;
    std::string text = "{\"stored_as\": " + JsonString(mark.StoredAs) + ", \"deleted\": " + Iso8601Utc(mark.DeletedTime) +
                       ", \"original_path\": " + JsonString(mark.OriginalPath);
    // This key is present only when the sizes differ; a reader must take its absence as false.
    if (mark.SizeMismatch) text += ", \"size_mismatch\": true";
    return text + "}";
}

// The rivals for a file's clusters as a JSON array of {"name", "record"}.
std::string RivalsJson(const std::vector<ClusterRival>& rivals) {
    std::string text = "[";
    for (size_t i = 0; i < rivals.size(); ++i)
        text += (i ? ", {\"name\": " : "{\"name\": ") + JsonString(rivals[i].Name) +
                ", \"record\": " + std::to_string(rivals[i].Record) + "}";
    return text + "]";
}

// The names of the rivals, for a column of the table.
std::string RivalNames(const std::vector<ClusterRival>& rivals) {
    std::string text;
    for (const ClusterRival& rival : rivals) text += (text.empty() ? "" : " | ") + rival.Name;
    return text;
}

// Calls visit with the folder's path and each file that the filter lets through. The path is built
// once per folder and lives only until that folder is done, so visit must not keep the reference.
template <class Visit>
void ForEachFile(const ScanResults& results, const ResultFilter& filter, Visit&& visit) {
    for (size_t folder : results.FoldersWithFiles()) {
        const std::string path = results.PathOf(folder);
        for (const FoundFile& file : results.Folder(folder).Files)
            if (filter.Matches(file)) visit(path, file);
    }
}

// The table's lines, gathered and written in large pieces: a scan lists tens
// of thousands of files.
class TableLines {
public:
    // Before a line begins the buffer holds less than kFlushAt, so the extra 4096 bytes let a line
    // of usual length finish without the buffer growing. A longer one still fits, by growing it.
    explicit TableLines(std::FILE* out) : out_(out) { text_.reserve(kFlushAt + 4096); }
    // A copy would hold the same unwritten lines and its destructor would write them a second
    // time.
    TableLines(const TableLines&) = delete;
    TableLines& operator=(const TableLines&) = delete;
    // Writes the lines left under the limit, so the object must go before its file is closed.
    ~TableLines() { Flush(); }

    // Tabs and line breaks inside a field would break the line format; a
    // field ends at a NUL character.
    void Field(std::string_view value) {
        Separate();
        value = value.substr(0, value.find('\0'));
        // Only the part just added is searched, so the tabs that separate the fields stay.
        const size_t start = text_.size();
        text_.append(value);
        for (size_t i = start; i < text_.size(); ++i)
            if (text_[i] == '\t' || text_[i] == '\n' || text_[i] == '\r') text_[i] = ' ';
    }
    template <class Integer>
    void Number(Integer value) {
        Separate();
        // The longest 64-bit number takes 20 characters, so to_chars has room and its error code
        // needs no test.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_.append(digits, end);
    }
    void EndLine() {
        text_ += '\n';
        first_ = true;
        if (text_.size() >= kFlushAt) Flush();
    }

private:
    static constexpr size_t kFlushAt = 1 << 16;
    // Runs before each field, even an empty one, so that a missing value keeps its column.
    void Separate() {
        if (!first_) text_ += '\t';
        first_ = false;
    }
    void Flush() {
        platform::WriteText(out_, text_);
        text_.clear();
    }

    std::FILE* out_;
    std::string text_;
    bool first_ = true;
};

// The local date and time texts by the second: files written together often
// share a second, and the files of one folder come back to the seconds of
// another, so the texts of every second met are kept (up to a bound).
class FileTimeTexts {
public:
    // The reference holds only until the next call, which may empty the map; the printers are done
    // with it before they go to the next file.
    const platform::LocalDateTimeText& Of(int64_t fileTime) {
        // Division rounds toward zero, so times just below zero would share the key 0 with the
        // first second; all negative times share -1 instead.
        const int64_t second = fileTime < 0 ? -1 : fileTime / platform::kFileTimeTicksPerSecond;
        auto known = texts_.find(second);
        if (known != texts_.end()) return known->second;
        if (texts_.size() >= kMostSeconds) texts_.clear();
        return texts_.emplace(second, platform::FormatFileTime(fileTime)).first->second;
    }

private:
    static constexpr size_t kMostSeconds = 1 << 16;
    std::unordered_map<int64_t, platform::LocalDateTimeText> texts_;
};

}  // namespace

// Escapes control characters, so that a file name cannot move the cursor or change colours when
// listed: ESC becomes the four characters \x1B.
std::string TerminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (c1) {
            escape(c);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void PrintResultsTable(const ScanResults& results, std::FILE* out) {
    PrintResultsTable(results, out, ResultFilter(), false);
}

void PrintResultsTable(const ScanResults& results, std::FILE* out, const ResultFilter& filter, bool toTerminal) {
    TableLines lines(out);
    FileTimeTexts times;
    ForEachFile(results, filter, [&](const std::string& section, const FoundFile& file) {
        const platform::LocalDateTimeText& when = times.Of(file.Times.Created);
        // Escaping comes before Field, so a terminal shows a tab as \x09 and a NUL as \x00, where
        // a file gets a space and a field that ends at the NUL.
        lines.Field(toTerminal ? TerminalSafe(section) : section);
        lines.Field(toTerminal ? TerminalSafe(file.Name) : file.Name);
        lines.Number(file.Size);
        lines.Field(when.date);
        lines.Field(when.time);
        lines.Number(file.RecordPosition);
        // Unknown is an empty field and not 0, which would say that nothing can be recovered.
        if (file.RecoverablePercent == kUnknownRecoverable) lines.Field("");
        else lines.Number(file.RecoverablePercent);
        lines.Field(file.Deleted ? "deleted" : "existing");
        lines.Field(file.Recycled ? file.Recycled->StoredAs : std::string());  // "recycle bin"
        const ClusterContest* contest = results.ContestOf(file);
        const std::string overwriters = contest ? RivalNames(contest->OverwrittenBy) : std::string();
        lines.Field(toTerminal ? TerminalSafe(overwriters) : overwriters);  // "overwritten by"
        lines.Field(contest && contest->Contested() ? "contested" : "");
        lines.EndLine();
    });
}

void PrintResultsJson(const ScanResults& results, std::FILE* out) { PrintResultsJson(results, out, {}, ResultFilter()); }

// The three callbacks are optional: without one, its keys are left out of the objects.
void PrintResultsJson(const ScanResults& results, std::FILE* out,
                      const std::function<std::string(const FoundFile&)>& nameUnitsHex, const ResultFilter& filter,
                      const std::function<std::vector<FileStretch>(const FoundFile&)>& unreadableOf,
                      const std::function<const CarvedFile*(const FoundFile&)>& carvedOf) {
    constexpr size_t kFlushAt = 1 << 16;
    std::string text = "[";
    FileTimeTexts times;
    bool first = true;
    ForEachFile(results, filter, [&](const std::string& section, const FoundFile& file) {
        const platform::LocalDateTimeText& when = times.Of(file.Times.Created);
        char numbers[96];
        text += first ? "\n  {\"section\": " : ",\n  {\"section\": ";
        text += JsonString(section) + ", \"name\": " + JsonString(file.Name);
        // Only a name that holds the replacement character is looked up, as its text alone may not
        // tell which units the name really had.
        if (nameUnitsHex && file.Name.find("\xEF\xBF\xBD") != std::string::npos)  // U+FFFD
            if (const std::string hex = nameUnitsHex(file); !hex.empty()) text += ", \"name_utf16_hex\": \"" + hex + "\"";
        std::snprintf(numbers, sizeof numbers, ", \"size\": %lld", static_cast<long long>(file.Size));
        text += numbers;
        text += ", \"date\": " + JsonString(when.date) + ", \"time\": " + JsonString(when.time);
        std::snprintf(numbers, sizeof numbers, ", \"position\": %llu", static_cast<unsigned long long>(file.RecordPosition));
        text += numbers;
        text += ", \"created\": " + Iso8601Utc(file.Times.Created) + ", \"modified\": " + Iso8601Utc(file.Times.Modified) +
                ", \"mft_modified\": " + Iso8601Utc(file.Times.MftModified) + ", \"accessed\": " +
                Iso8601Utc(file.Times.Accessed) + ", \"recoverable_percent\": " + RecoverableText(file, "null") +
                ", \"deleted\": " + (file.Deleted ? "true" : "false") + ", \"recycle_bin\": " + RecycleBinJson(file);
        if (const ClusterContest* contest = results.ContestOf(file)) {
            text += ", \"overwritten_by\": " + RivalsJson(contest->OverwrittenBy) +
                    ", \"contested\": " + (contest->Contested() ? "true" : "false");
            if (contest->Contested()) text += ", \"contested_with\": " + RivalsJson(contest->ContestedWith);
        } else {
            // Both keys are written for files without a contest too, so a reader finds them in
            // every object; only contested_with may be absent.
            text += ", \"overwritten_by\": [], \"contested\": false";
        }
        if (const CarvedFile* carved = carvedOf ? carvedOf(file) : nullptr) {
            text += ", \"carved\": {\"kind\": " + JsonString(carved->Kind) +
                    ", \"complete\": " + (carved->Complete ? "true" : "false") + ", \"named_from\": \"" + carved->NamedFrom + "\"";
            if (!carved->Complete) text += ", \"reason\": " + JsonString(carved->Reason);
            if (carved->Joined) text += ", \"fragments\": 2";
            text += "}";
        }
        if (unreadableOf)
            if (const std::vector<FileStretch> lost = unreadableOf(file); !lost.empty()) {
                text += ", \"unreadable\": [";
                // Each stretch is a pair of offset and length: 512 bytes lost at 4096 give [4096,
                // 512].
                for (size_t i = 0; i < lost.size(); ++i) {
                    std::snprintf(numbers, sizeof numbers, "%s[%llu, %llu]", i ? ", " : "",
                                  static_cast<unsigned long long>(lost[i].Offset),
                                  static_cast<unsigned long long>(lost[i].Length));
                    text += numbers;
                }
                text += "]";
            }
        text += "}";
        first = false;
        if (text.size() >= kFlushAt) {
            platform::WriteText(out, text);
            text.clear();
        }
    });
    // Tests first and not the buffer, which may be empty after a flush although files were
    // written. With no file the output is "[]" and a line break.
    text += first ? "]\n" : "\n]\n";
    platform::WriteText(out, text);
}

}  // namespace vantrel::cli
