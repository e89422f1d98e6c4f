#include "ntfs/scan_results.h"

#include <charconv>

#include "platform/text_encoding.h"

namespace vantrel {

std::string FormatResultValue(uint32_t position, const std::string& date, const std::string& time, int64_t size) {
    std::string out = std::to_string(position);
    out += '#';
    out += date;
    out += '#';
    out += time;
    out += '#';
    out += std::to_string(size);
    return out;
}

std::optional<ResultValue> ParseResultValue(std::string_view value) {
    if (value.empty()) return std::nullopt;
    ResultValue out;
    out.Position = RecordPositionOf(value).value_or(-1);
    auto take = [&value]() {
        size_t hash = value.find('#');
        std::string field(value.substr(0, hash));
        value = hash == std::string_view::npos ? std::string_view{} : value.substr(hash + 1);
        return field;
    };
    take();
    out.Date = take();
    out.Time = take();
    out.Size = std::string(value);
    return out;
}

std::optional<int32_t> RecordPositionOf(std::string_view value) {
    size_t hash = value.find('#');
    if (value.empty() || hash == std::string_view::npos) return std::nullopt;
    int32_t position = 0;
    auto [p, ec] = std::from_chars(value.data(), value.data() + hash, position);
    if (ec != std::errc{} || p != value.data() + hash) return std::nullopt;
    return position;
}

void ScanResults::Clear() {
    sections_.clear();
    index_.clear();
    entries_ = 0;
}

const ScanResults::Section* ScanResults::Find(std::string_view section) const {
    auto it = index_.find(platform::FoldCase(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool ScanResults::SectionExists(std::string_view section) const {
    const Section* s = Find(section);
    return s && !s->entries.empty();
}

bool ScanResults::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    return s && s->index.count(platform::FoldCase(key)) != 0;
}

void ScanResults::Write(std::string_view section, std::string_view key, std::string_view value) {
    auto [it, added] = index_.try_emplace(platform::FoldCase(section), sections_.size());
    if (added) sections_.push_back(Section{std::string(section), {}, {}});
    Section& s = sections_[it->second];
    auto [entry, newKey] = s.index.try_emplace(platform::FoldCase(key), s.entries.size());
    if (newKey) {
        s.entries.emplace_back(std::string(key), std::string(value));
        ++entries_;
    } else {
        s.entries[entry->second].second = std::string(value);
    }
}

std::vector<std::string> ScanResults::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const auto& [key, value] : s->entries) keys.push_back(key);
    return keys;
}

std::string ScanResults::Read(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (const Section* s = Find(section)) {
        auto it = s->index.find(platform::FoldCase(key));
        if (it != s->index.end()) return s->entries[it->second].second;
    }
    return std::string(fallback);
}

std::vector<std::string> ScanResults::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_)
        if (!s.entries.empty()) names.push_back(s.name);
    return names;
}

}  // namespace vantrel
