#pragma once
// ScanResults: what a scan found, as a tree of folders each holding the files
// found in it. A folder is identified by what it is on the volume (its folder
// record's number and sequence number) and by the folder it was found in,
// never by its name: two folders of one name stay two folders, and a name
// holding a backslash stays one name.
//
// A folder's path text ("0\Users\Docs\": the drive, then each folder's name
// followed by a backslash) is made only to show, print and look up a folder.
// File names compare without regard to letter case within a folder; folders
// and files keep the order they were found in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "format/mft_record.h"
#include "results/carved_file.h"
#include "results/cluster_contest.h"
#include "util/case_folding.h"

namespace vantrel {

// A file that a user sent to the Windows Recycle Bin, listed under the name
// and folder it had before: what the bin's index said of it.
struct RecycleBinMark {
    // Its name in the bin ("$RKX81QZ.xlsx"); inside a folder sent to the
    // bin, its path from that folder ("$RAB12CD\Sub\a.txt").
    std::string StoredAs;
    int64_t DeletedTime = 0;   // file time, UTC
    std::string OriginalPath;  // as the index keeps it: "C:\Users\Alice\Budget.xlsx"
    bool SizeMismatch = false;  // the index told another size; the file's own is kept
};

struct FoundFile {
    std::string Name;
    uint64_t RecordPosition = 0;  // byte offset of the file's record in the MFT image
    int64_t Size = 0;             // bytes
    NtfsTimes Times;              // the creation time is the one the lists show
    bool Deleted = true;          // false for a file that exists (all files shown)
    // 0: the file's record lies in the current MFT; n: in the n-th earlier
    // file system a deep scan found (ScanSession::Earlier). Kept beside
    // Deleted, in room the next field's alignment leaves.
    uint16_t Source = 0;
    // The share of the file's clusters no other file holds now, 0 to 100;
    // kUnknownRecoverable when the volume's cluster bitmap could not be read.
    int RecoverablePercent = 100;
    // Set when the file was found in the Recycle Bin and its index told where it lived.
    std::shared_ptr<const RecycleBinMark> Recycled = nullptr;
};
inline constexpr int kUnknownRecoverable = -1;

enum class FolderKind : uint8_t {
    Drive,      // the top of the tree: the drive the volume lies on, whose root folder it stands for
    Record,     // a folder record of the volume
    LostFiles,  // the files whose own folder is lost (its record now belongs to another folder)
    Unknown,    // a folder the volume no longer describes, known by its record number alone
    Named,      // a folder made from a path's text (results made by hand, in tests and tools)
    EarlierFileSystem,  // the top of the files of an earlier file system (Reference: its number, from 1)
    WithoutRecord,      // the carved files (Reference 0), and below it one folder per kind (Reference: from 1)
};

struct FolderKey {
    FolderKind Kind = FolderKind::Drive;
    // Record: the folder's reference (record number and sequence number);
    // Unknown: its record number; otherwise 0.
    uint64_t Reference = 0;
    bool operator==(const FolderKey&) const = default;
};

struct FoundFolder {
    FolderKey Key;
    size_t Parent;     // kNoFolder for the drive's folder
    std::string Name;  // the volume's name for it; the drive; "Folder <n>" for an unknown one; empty for lost files
    std::vector<FoundFile> Files;
};

// How the folder of lost files is spelled in path texts: printed lists and
// the command line's arguments use these words whatever the language.
inline constexpr std::string_view kLostFilesPathName = "Lost files";
// So is the top folder of each earlier file system a deep scan found ("Earlier
// file system", then "Earlier file system 2", ...).
inline constexpr std::string_view kEarlierFileSystemPathName = "Earlier file system";

class ScanResults {
public:
    static constexpr size_t kNoFolder = SIZE_MAX;
    static constexpr size_t kDriveFolder = 0;

    // Empty: no folder, no file.
    void Clear();
    // Empty but for the drive's folder, the top of the tree. Names compare
    // by the folding given (the volume's case table once the scan has read
    // it); Clear returns to the system's.
    void Start(const std::string& drive, util::CaseFolding folding = {});
    // How names and paths compare without regard to letter case here.
    const util::CaseFolding& Folding() const { return folding_; }

    // The folder of this key found in parent, made (with this name) when missing.
    size_t FolderIn(size_t parent, FolderKey key, std::string_view name);
    size_t FolderCount() const { return folders_.size(); }
    const FoundFolder& Folder(size_t folder) const { return folders_[folder]; }
    // The folders that hold files, in the order their first files were found.
    const std::vector<size_t>& FoldersWithFiles() const { return withFiles_; }

    // Appends the file to the folder; false, and nothing stored, when the
    // folder already holds that name.
    bool Add(size_t folder, FoundFile file);
    // Appends the file under its name, or when the folder holds that name
    // under the first of "name (2).ext", "name (3).ext", ... it does not; false
    // only when even those are taken (up to kMostNumbered).
    bool AddUnderFreeName(size_t folder, FoundFile file);
    static constexpr uint64_t kMostNumbered = 100000;
    // "Budget.xlsx" as the n-th of its name in a folder: "Budget (2).xlsx".
    static std::string Numbered(const std::string& name, uint64_t n);
    const FoundFile* Find(size_t folder, std::string_view name) const;
    // The file'th file of the folder, to be changed in place (its name stays).
    FoundFile& FileAt(size_t folder, size_t file) { return folders_[folder].Files[file]; }
    size_t FileCount() const { return files_; }
    // Room for this many files in all, made once instead of step by step.
    void Reserve(size_t files);

    // The folder's path text, lost files spelled as kLostFilesPathName.
    std::string PathOf(size_t folder) const { return paths_[folder]; }
    // The first folder whose path text is this one, letter case aside.
    std::optional<size_t> FindPath(std::string_view path) const;
    // By path text: the folder's files (none when no folder has the path),
    // a file of it, and the paths of the folders with files.
    const std::vector<FoundFile>& Files(std::string_view path) const;
    const FoundFile* Find(std::string_view path, std::string_view name) const;
    std::vector<std::string> FolderPaths() const;
    // Adds a file by path text, making the folders of the path by their
    // names: for results made by hand.
    bool Add(std::string_view path, FoundFile file);

    // What the scan judged of the clusters a deleted file shares with other
    // deleted files; null when it shares none. Kept beside the files (by
    // their source and record position): few files have one.
    const ClusterContest* ContestOf(const FoundFile& file) const;
    void SetContest(uint16_t source, uint64_t recordPosition, ClusterContest contest);
    size_t ContestCount() const { return contests_.size(); }

private:
    // One slot of the table of every stored file by its folder and name
    // (open addressing; a scan stores tens of thousands of files, and a
    // table of their own per folder would cost far more memory).
    struct NameSlot {
        uint64_t hash = 0;
        uint32_t folder = 0;
        uint32_t file = kFreeSlot;  // in the folder's files
    };
    static constexpr uint32_t kFreeSlot = UINT32_MAX;
    struct ChildKey {
        size_t parent;
        FolderKey key;
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        size_t operator()(const ChildKey& k) const;
    };
    // The slot that holds the name in the folder, or the free slot where it would go.
    size_t SlotOf(size_t folder, std::string_view name, uint64_t hash) const;
    void GrowNameTable(size_t slots);

    std::vector<FoundFolder> folders_;
    std::vector<std::string> paths_;  // each folder's path text
    std::vector<size_t> withFiles_;
    std::unordered_map<ChildKey, size_t, ChildKeyHash> children_;
    std::unordered_map<std::string, size_t> byPath_;  // folded path text -> first folder with it
    std::vector<NameSlot> names_;  // a power of two of slots, at most half of them used
    size_t files_ = 0;
    util::CaseFolding folding_;
    struct FileKeyHash {
        size_t operator()(const std::pair<uint16_t, uint64_t>& k) const {
            return static_cast<size_t>((k.second * 0x9E3779B97F4A7C15ull) ^ k.first);
        }
    };
    std::unordered_map<std::pair<uint16_t, uint64_t>, ClusterContest, FileKeyHash> contests_;
};

}  // namespace vantrel
