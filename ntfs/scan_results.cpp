/*
 * Stores found files by section and finds them by name through one hash table that all sections
 * share. A section name resolves to a number through index_; Add and Find hash that number with
 * the folded file name, and SlotOf probes for the match. Slots hold indices, not pointers, so the
 * vectors can grow freely. Single files are never removed, which is why a free slot can end a
 * probe.
 */
#include "ntfs/scan_results.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace vantrel {

namespace {

bool IsAscii(std::string_view text) {
    // The bytes are taken as unsigned: where char is signed, none would ever compare as 0x80 or
    // more.
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Names compare without regard to letter case: ASCII letters fold here, any
// other text through the system's folding.
std::string FoldedName(std::string_view name) {
    if (!IsAscii(name)) return platform::FoldCase(name);
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Folds letters just as FoldedName does; if the two differed, names equal but for case could get
// different hashes and be stored twice. The section number goes into the start value, so the same
// name in many folders spreads over the table.
uint64_t FoldedNameHash(uint64_t sectionNumber, std::string_view name) {
    uint64_t h = 14695981039346656037ull ^ (sectionNumber * 0x9E3779B97F4A7C15ull);
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    if (IsAscii(name)) {
        for (unsigned char c : name) mix(c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c);
    } else {
        for (unsigned char c : platform::FoldCase(name)) mix(c);
    }
    return h;
}

}  // namespace

void ScanResults::Clear() {
    sections_.clear();
    index_.clear();
    names_.clear();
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

bool ScanResults::Add(std::string_view section, FoundFile file) { return Add(SectionNumber(section), std::move(file)); }

size_t ScanResults::SectionNumber(std::string_view section) {
    auto [it, added] = index_.try_emplace(platform::FoldCase(section), sections_.size());
    // The section keeps the spelling it was first named with; other spellings map to the same
    // number.
    if (added) sections_.push_back(Section{std::string(section), {}});
    return it->second;
}

// Needs a table that is not empty and has a free slot, or the probe would not end. Equal hashes
// alone prove nothing, so the folded names are compared too.
size_t ScanResults::SlotOf(size_t sectionNumber, std::string_view name, uint64_t hash) const {
    const size_t mask = names_.size() - 1;
    std::string folded;  // made when a stored name's hash matches
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const NameSlot& slot = names_[i];
        if (slot.file == kFreeSlot) return i;
        if (slot.hash != hash || slot.section != sectionNumber) continue;
        if (folded.empty()) folded = FoldedName(name);
        if (FoldedName(sections_[sectionNumber].files[slot.file].Name) == folded) return i;
    }
}

void ScanResults::Reserve(size_t files) {
    size_t slots = 64;
    while (slots < 2 * files) slots *= 2;
    // The table only grows. Reserving 100 files doubles 64 to 256 slots, the first power of two
    // that is at least 200.
    if (slots > names_.size()) GrowNameTable(slots);
}

void ScanResults::GrowNameTable(size_t slots) {
    std::vector<NameSlot> old = std::move(names_);
    names_.assign(slots, NameSlot{});
    const size_t mask = names_.size() - 1;
    for (const NameSlot& slot : old) {
        if (slot.file == kFreeSlot) continue;
        // Slots move by their stored hash, without comparing names, since the old table holds no
        // duplicates.
        size_t i = slot.hash & mask;
        while (names_[i].file != kFreeSlot) i = (i + 1) & mask;
        names_[i] = slot;
    }
}

bool ScanResults::Add(size_t sectionNumber, FoundFile file) {
    // Growing comes before the slot is looked up, as it would leave the reference below dangling.
    // The first file makes 64 slots, and the 33rd doubles them to 128.
    if (2 * (files_ + 1) > names_.size()) GrowNameTable(std::max<size_t>(64, names_.size() * 2));
    Section& s = sections_[sectionNumber];
    const uint64_t hash = FoldedNameHash(sectionNumber, file.Name);
    NameSlot& slot = names_[SlotOf(sectionNumber, file.Name, hash)];
    if (slot.file != kFreeSlot) return false;
    slot = NameSlot{hash, static_cast<uint32_t>(sectionNumber), static_cast<uint32_t>(s.files.size())};
    s.files.push_back(std::move(file));
    ++files_;
    return true;
}

// The pointer refers into the section's vector, so a later Add to that section or a Clear can
// invalidate it.
const FoundFile* ScanResults::Find(std::string_view section, std::string_view name) const {
    auto it = index_.find(platform::FoldCase(section));
    if (it == index_.end() || names_.empty()) return nullptr;
    const NameSlot& slot = names_[SlotOf(it->second, name, FoldedNameHash(it->second, name))];
    return slot.file == kFreeSlot ? nullptr : &sections_[it->second].files[slot.file];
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
