#include "results/scan_results.h"

#include <algorithm>


namespace vantrel {

namespace {

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Names compare without regard to letter case: ASCII letters fold here, any
// other text through the results' folding.
uint64_t FoldedNameHash(const util::CaseFolding& folding, uint64_t folder, std::string_view name) {
    // The folder goes into the starting value, so the same name in two folders hashes differently.
    uint64_t h = 14695981039346656037ull ^ (folder * 0x9E3779B97F4A7C15ull);
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    // ASCII names are raised to capitals here without a call to Fold. Names that fold alike must
    // also hash alike, because SlotOf compares names only when their hashes agree.
    if (IsAscii(name)) {
        for (unsigned char c : name) mix(c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c);
    } else {
        for (unsigned char c : folding.Fold(name)) mix(c);
    }
    return h;
}

}  // namespace

size_t ScanResults::ChildKeyHash::operator()(const ChildKey& k) const {
    uint64_t h = k.parent * 0x9E3779B97F4A7C15ull;
    h ^= (k.key.Reference + static_cast<uint64_t>(k.key.Kind)) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
}

void ScanResults::Clear() {
    folders_.clear();
    paths_.clear();
    withFiles_.clear();
    children_.clear();
    byPath_.clear();
    names_.clear();
    files_ = 0;
    folding_ = {};
    contests_.clear();
}

const ClusterContest* ScanResults::ContestOf(const FoundFile& file) const {
    if (contests_.empty()) return nullptr;
    auto it = contests_.find({file.Source, file.RecordPosition});
    return it == contests_.end() ? nullptr : &it->second;
}

void ScanResults::SetContest(uint16_t source, uint64_t recordPosition, ClusterContest contest) {
    contests_[{source, recordPosition}] = std::move(contest);
}

void ScanResults::Start(const std::string& drive, util::CaseFolding folding) {
    // Clear also resets folding_, so the new folding is put in after it and before the first path
    // is folded.
    Clear();
    folding_ = std::move(folding);
    folders_.push_back(FoundFolder{FolderKey{}, kNoFolder, drive, {}});
    paths_.push_back(drive + "\\");
    byPath_.emplace(folding_.Fold(paths_.back()), kDriveFolder);
}

size_t ScanResults::FolderIn(size_t parent, FolderKey key, std::string_view name) {
    // The size before the push is the index the new folder will get. A known parent and key return
    // the existing folder, and the name passed this time is ignored.
    auto [it, added] = children_.try_emplace(ChildKey{parent, key}, folders_.size());
    if (!added) return it->second;
    folders_.push_back(FoundFolder{key, parent, std::string(name), {}});
    // The lost-files folder keeps its given name in folders_, but its path always uses the fixed
    // one.
    const std::string_view shown = key.Kind == FolderKind::LostFiles ? kLostFilesPathName : name;
    paths_.push_back(paths_[parent] + std::string(shown) + "\\");
    // When two folders end up with the same path both are kept, and the path leads to the first.
    byPath_.try_emplace(folding_.Fold(paths_.back()), folders_.size() - 1);
    return it->second;
}

// Stored paths end in a backslash, so the path asked for must end in one too.
std::optional<size_t> ScanResults::FindPath(std::string_view path) const {
    auto it = byPath_.find(folding_.Fold(path));
    if (it == byPath_.end()) return std::nullopt;
    return it->second;
}

// Returns the slot holding the name, or the free slot where it would go. The table must not be
// empty and its size must be a power of two for the mask to work; the walk ends because Add keeps
// at least half the slots free.
size_t ScanResults::SlotOf(size_t folder, std::string_view name, uint64_t hash) const {
    const size_t mask = names_.size() - 1;
    std::string folded;  // made when a stored name's hash matches
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const NameSlot& slot = names_[i];
        if (slot.file == kFreeSlot) return i;
        if (slot.hash != hash || slot.folder != folder) continue;
        if (folded.empty()) folded = folding_.Fold(name);
        if (folding_.Fold(folders_[folder].Files[slot.file].Name) == folded) return i;
    }
}

void ScanResults::Reserve(size_t files) {
    // Doubles from 64 until there are two slots per file: 1000 files give 2048.
    size_t slots = 64;
    while (slots < 2 * files) slots *= 2;
    if (slots > names_.size()) GrowNameTable(slots);
}

void ScanResults::GrowNameTable(size_t slots) {
    std::vector<NameSlot> old = std::move(names_);
    names_.assign(slots, NameSlot{});
    const size_t mask = names_.size() - 1;
    for (const NameSlot& slot : old) {
        if (slot.file == kFreeSlot) continue;
        // The stored hash is used again, so no name is folded. Entries are known to differ, and
        // the first free slot will do.
        size_t i = slot.hash & mask;
        while (names_[i].file != kFreeSlot) i = (i + 1) & mask;
        names_[i] = slot;
    }
}

bool ScanResults::Add(size_t folder, FoundFile file) {
    // Grows before the slot is looked up, since growing moves the slots. The 33rd file takes the
    // table from 64 to 128.
    if (2 * (files_ + 1) > names_.size()) GrowNameTable(std::max<size_t>(64, names_.size() * 2));
    FoundFolder& f = folders_[folder];
    const uint64_t hash = FoldedNameHash(folding_, folder, file.Name);
    NameSlot& slot = names_[SlotOf(folder, file.Name, hash)];
    // A name already in the folder, letter case aside, is refused and the first file stays.
    if (slot.file != kFreeSlot) return false;
    slot = NameSlot{hash, static_cast<uint32_t>(folder), static_cast<uint32_t>(f.Files.size())};
    // Tested before the file goes in, so each folder is listed once, in the order of first files.
    if (f.Files.empty()) withFiles_.push_back(folder);
    f.Files.push_back(std::move(file));
    ++files_;
    return true;
}

bool ScanResults::AddUnderFreeName(size_t folder, FoundFile file) {
    const std::string name = file.Name;
    for (uint64_t n = 2; Find(folder, file.Name); ++n) {
        if (n > kMostNumbered) return false;
        file.Name = Numbered(name, n);
    }
    return Add(folder, std::move(file));
}

std::string ScanResults::Numbered(const std::string& name, uint64_t n) {
    const size_t dot = name.rfind('.');
    const std::string number = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos || dot == 0) return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

const FoundFile* ScanResults::Find(size_t folder, std::string_view name) const {
    // With no slots the mask in SlotOf would be useless, so an empty table is answered here.
    if (names_.empty()) return nullptr;
    const NameSlot& slot = names_[SlotOf(folder, name, FoldedNameHash(folding_, folder, name))];
    return slot.file == kFreeSlot ? nullptr : &folders_[folder].Files[slot.file];
}

const std::vector<FoundFile>& ScanResults::Files(std::string_view path) const {
    static const std::vector<FoundFile> kNone;
    const std::optional<size_t> folder = FindPath(path);
    return folder ? folders_[*folder].Files : kNone;
}

const FoundFile* ScanResults::Find(std::string_view path, std::string_view name) const {
    const std::optional<size_t> folder = FindPath(path);
    return folder ? Find(*folder, name) : nullptr;
}

std::vector<std::string> ScanResults::FolderPaths() const {
    std::vector<std::string> out;
    for (size_t folder : withFiles_) out.push_back(paths_[folder]);
    return out;
}

bool ScanResults::Add(std::string_view path, FoundFile file) {
    size_t from = path.find('\\');
    // The path's drive part is used only when nothing has been started; otherwise the folders go
    // below the drive already there.
    if (folders_.empty()) Start(std::string(path.substr(0, from)));
    size_t folder = kDriveFolder;
    // For "C:\Docs\Old\" the steps are "Docs" and "Old"; the closing backslash ends the loop
    // without an empty name.
    while (from != std::string_view::npos && from + 1 < path.size()) {
        const size_t next = path.find('\\', from + 1);
        const std::string_view name = path.substr(from + 1, next == std::string_view::npos ? next : next - from - 1);
        // The key comes from the folded name, so "Docs" and "DOCS" lead to one folder.
        const uint64_t key = std::hash<std::string>()(folding_.Fold(name));
        folder = FolderIn(folder, FolderKey{FolderKind::Named, key}, name);
        from = next;
    }
    return Add(folder, std::move(file));
}

}  // namespace vantrel
