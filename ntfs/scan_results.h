#pragma once
// ScanResults: what a scan found, by folder. Sections are folder paths such
// as "0\Users\Docs\", each holding the files found in that folder. Section
// names and file names compare without regard to letter case; sections and
// files keep the order they were found in. The store lives in memory only.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ntfs/mft_record.h"

namespace vantrel {

struct FoundFile {
    std::string Name;
    uint64_t RecordPosition = 0;  // byte offset of the file's record in the MFT image
    int64_t Size = 0;             // bytes
    NtfsTimes Times;              // the creation time is the one the lists show
    bool Deleted = true;          // false for a file that exists (all files shown)
    // The share of the file's clusters no other file holds now, 0 to 100;
    // kUnknownRecoverable when the volume's cluster bitmap could not be read.
    int RecoverablePercent = 100;
};
inline constexpr int kUnknownRecoverable = -1;

class ScanResults {
public:
    void Clear();
    // True when the section holds at least one file.
    bool SectionExists(std::string_view section) const;
    // Appends the file to its section (appending the section if missing);
    // false, and nothing stored, when the section already holds that name.
    bool Add(std::string_view section, FoundFile file);
    // The same by the section's number, which stays valid until Clear: for a
    // scan that stores many files in the sections it already named.
    size_t SectionNumber(std::string_view section);  // appends an empty section if missing
    // Room for this many files in all, made once instead of step by step.
    void Reserve(size_t files);
    bool HasFiles(size_t sectionNumber) const { return !sections_[sectionNumber].files.empty(); }
    bool Add(size_t sectionNumber, FoundFile file);
    // The file of that name in the section; nullptr when there is none.
    const FoundFile* Find(std::string_view section, std::string_view name) const;
    // The files of the section in stored order; none for a missing section.
    const std::vector<FoundFile>& Files(std::string_view section) const;
    std::vector<std::string> SectionNames() const;
    size_t FileCount() const { return files_; }

private:
    struct Section {
        std::string name;
        std::vector<FoundFile> files;
    };
    // One slot of the table of every stored file by its section and name
    // (open addressing; a scan stores tens of thousands of files, and a
    // table of their own per section would cost far more memory).
    struct NameSlot {
        uint64_t hash = 0;
        uint32_t section = 0;
        uint32_t file = kFreeSlot;  // in the section's files
    };
    static constexpr uint32_t kFreeSlot = UINT32_MAX;
    const Section* FindSection(std::string_view section) const;
    // The slot that holds the name in the section, or the free slot where it would go.
    size_t SlotOf(size_t sectionNumber, std::string_view name, uint64_t hash) const;
    void GrowNameTable(size_t slots);

    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> index_;  // folded section name -> section
    std::vector<NameSlot> names_;  // a power of two of slots, at most half of them used
    size_t files_ = 0;
};

}  // namespace vantrel
