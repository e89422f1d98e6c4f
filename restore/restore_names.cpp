#include "restore/restore_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vantrel {
namespace {

// Characters no Windows file name may hold (the separators among them).
bool ForbiddenOnWindows(unsigned char c) {
    return c < 0x20 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
           c == '\\' || c == '|';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, with or
// without an extension and whatever their letter case.
bool IsReservedDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    static constexpr std::array<const char*, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const char* reserved : kPlain)
        if (base == reserved) return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

void AppendEscaped(std::string& out, unsigned char c) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
}

}  // namespace

bool IsSafeFileName(const std::string& name) { return !name.empty() && RestoreName(name) == name; }

std::string RestoreName(const std::string& name) {
    if (name.empty()) return {};
    size_t keptEnd = name.size();  // trailing dots and spaces, which Windows drops, are spelled out
    while (keptEnd > 0 && (name[keptEnd - 1] == '.' || name[keptEnd - 1] == ' ')) --keptEnd;
    const bool reserved = IsReservedDeviceName(name);
    bool needsEscapes = keptEnd < name.size() || reserved;
    for (unsigned char c : name) needsEscapes = needsEscapes || ForbiddenOnWindows(c);
    if (!needsEscapes) return name;
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (ForbiddenOnWindows(c) || c == '%' || i >= keptEnd || (reserved && i == 0)) AppendEscaped(out, c);
        else out += static_cast<char>(c);
    }
    return out;
}

std::string FallbackFileName(int row) { return "File" + std::to_string(row); }

std::vector<std::pair<size_t, std::string>> RestoreFolderChain(const ScanResults& results, size_t folder) {
    std::vector<std::pair<size_t, std::string>> out;
    for (size_t f = folder; f != ScanResults::kNoFolder; f = results.Folder(f).Parent) {
        const FoundFolder& found = results.Folder(f);
        const std::string part =
            found.Key.Kind == FolderKind::LostFiles ? std::string(kLostFilesPathName) : found.Name;
        if (part == ".") continue;  // the root folder: its files stay in the drive's folder
        out.emplace_back(f, part);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::string> RestoreFolderNames(const ScanResults& results, size_t folder) {
    std::vector<std::string> out;
    for (const auto& [found, part] : RestoreFolderChain(results, folder)) {
        const std::string name = RestoreName(part);
        out.push_back(name.empty() ? "%" : name);
    }
    return out;
}

namespace {

// An extension is kept whole when a name is numbered or shortened; a longer
// "extension" is no more than a part of the name.
constexpr size_t kLongestExtension = 10;

std::pair<std::string, std::string> SplitExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() || name.size() - dot > kLongestExtension)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// Drops the last character of UTF-8 text: its lead byte and up to three
// continuation bytes; a stray byte alone.
void DropLastCharacter(std::string& text) {
    size_t continuation = 0;
    while (continuation < 3 && continuation < text.size() &&
           (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    const bool led = continuation < text.size() && static_cast<unsigned char>(text[text.size() - 1 - continuation]) >= 0xC0;
    text.resize(text.size() - (led ? continuation + 1 : 1));
}

}  // namespace

std::string NumberedName(const std::string& name, uint64_t number) {
    auto [stem, extension] = SplitExtension(name);
    return stem + " (" + std::to_string(number) + ")" + extension;
}

FolderNamePlan::FolderNamePlan(size_t limit, Length length)
    : limit_(std::max(limit, kShortestLimit)),
      length_(length ? std::move(length) : Length([](const std::string& s) { return s.size(); })) {}

// stem + tail within the limit, characters dropped from the stem's end; the
// result stays safe (no trailing dot or space, no device name made by a cut).
std::string FolderNamePlan::Fit(std::string stem, const std::string& tail) const {
    if (length_(stem + tail) <= limit_) return stem + tail;
    // UTF-8 takes at most three bytes for each unit a file system counts: a
    // stem of more bytes than three times the limit is cut at once.
    if (stem.size() > 3 * limit_) {
        stem.resize(3 * limit_);
        DropLastCharacter(stem);  // never half a character
    }
    while (!stem.empty() && length_(stem + tail) > limit_) DropLastCharacter(stem);
    while (!stem.empty() && (!IsSafeFileName(stem + tail) || stem.back() == ' ' || stem.back() == '.'))
        DropLastCharacter(stem);
    return stem.empty() && tail.empty() ? std::string("%") : stem + tail;
}

FolderNamePlan::Planned FolderNamePlan::Next(const std::string& found, const std::string& fallback) {
    Planned planned;
    std::string safe = RestoreName(found);
    if (safe != found || found.empty()) planned.Reasons |= kNameNotForWindows;
    if (safe.empty()) safe = RestoreName(fallback);
    if (safe.empty()) safe = "%";
    auto [stem, extension] = SplitExtension(safe);
    std::string name = Fit(stem, extension);
    if (name != safe) planned.Reasons |= kNameTooLong;
    if (given_.insert(folding_.Fold(name)).second) {
        planned.Name = std::move(name);
        return planned;
    }
    planned.Reasons |= kNameTaken;
    uint64_t& number = number_[folding_.Fold(safe)];
    for (number = std::max<uint64_t>(number, 2);; ++number) {
        const std::string tail = " (" + std::to_string(number) + ")" + extension;
        name = Fit(stem, tail);
        if (given_.insert(folding_.Fold(name)).second) {
            if (length_(stem + tail) > limit_) planned.Reasons |= kNameTooLong;
            break;
        }
    }
    ++number;
    planned.Name = std::move(name);
    return planned;
}

void FolderNamePlan::Shorten(const std::string& refused) {
    // An eighth shorter each time: a file system that counts otherwise than
    // it says (UTF-8 bytes below a system that counts UTF-16 units) is met
    // in a few tries.
    const size_t length = length_(refused);
    if (length > 0) limit_ = std::max(std::min(limit_, length - std::max<size_t>(1, length / 8)), kShortestLimit);
}

}  // namespace vantrel
