#pragma once
// ScanResults: what a scan found, in the shape of an INI document. Sections
// are folder paths such as "0\Users\Docs\", keys are file names, values are
// "position#date#time#size". Section names and keys compare without regard to
// letter case; sections and entries keep the order they were written in.
// The store lives in memory only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {

struct ResultValue {
    int32_t Position = 0;  // RecordPosition in MFTImage
    std::string Date;
    std::string Time;
    std::string Size;
};

std::string FormatResultValue(uint32_t position, const std::string& date, const std::string& time, int64_t size);
// The date, time and size fields of a value; nullopt for an empty value.
std::optional<ResultValue> ParseResultValue(std::string_view value);
// The record position: the text before the first "#" as a signed 32-bit
// number; nullopt when the value is empty, has no "#" or does not convert.
std::optional<int32_t> RecordPositionOf(std::string_view value);

class ScanResults {
public:
    void Clear();
    // True when the section holds at least one entry.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Appends the section if missing; replaces the value of an existing key, else appends.
    void Write(std::string_view section, std::string_view key, std::string_view value);
    // Keys of the section in stored order; none for a missing section.
    std::vector<std::string> ReadSection(std::string_view section) const;
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback = "") const;
    std::vector<std::string> SectionNames() const;
    size_t EntryCount() const { return entries_; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, size_t> index;  // folded key -> entry
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;  // folded section name -> section
    size_t entries_ = 0;
};

}  // namespace vantrel
