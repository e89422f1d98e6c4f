#include "ntfs/scan_results.h"

#include "platform/text_encoding.h"

namespace vantrel {

void ScanResults::Clear() {
    sections_.clear();
    index_.clear();
    files_ = 0;
}

const ScanResults::Section* ScanResults::FindSection(std::string_view section) const {
    auto it = index_.find(platform::FoldCase(section));
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool ScanResults::SectionExists(std::string_view section) const {
    const Section* s = FindSection(section);
    return s && !s->files.empty();
}

bool ScanResults::Contains(std::string_view section, std::string_view name) const {
    return Find(section, name) != nullptr;
}

bool ScanResults::Add(std::string_view section, FoundFile file) {
    auto [it, added] = index_.try_emplace(platform::FoldCase(section), sections_.size());
    if (added) sections_.push_back(Section{std::string(section), {}, {}});
    Section& s = sections_[it->second];
    if (!s.index.try_emplace(platform::FoldCase(file.Name), s.files.size()).second) return false;
    s.files.push_back(std::move(file));
    ++files_;
    return true;
}

const FoundFile* ScanResults::Find(std::string_view section, std::string_view name) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    auto it = s->index.find(platform::FoldCase(name));
    return it == s->index.end() ? nullptr : &s->files[it->second];
}

const std::vector<FoundFile>& ScanResults::Files(std::string_view section) const {
    static const std::vector<FoundFile> kNone;
    const Section* s = FindSection(section);
    return s ? s->files : kNone;
}

std::vector<std::string> ScanResults::SectionNames() const {
    std::vector<std::string> names;
    for (const auto& s : sections_)
        if (!s.files.empty()) names.push_back(s.name);
    return names;
}

}  // namespace vantrel
