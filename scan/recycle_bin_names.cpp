#include "scan/recycle_bin_names.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scan/file_data.h"
#include "scan/small_file.h"
#include "format/recycle_bin_index.h"
#include "platform/text_encoding.h"

namespace vantrel {
namespace {

// No index file is larger: an INFO2 of 5,000 records.
constexpr uint64_t kLargestIndexFile = 4u << 20;

enum class BinKind { None, Vista, Xp };


bool StartsWithLetters(const std::string& name, char first, char second) {
    return name.size() > 2 && (name[0] | 0x20) == (first | 0x20) && (name[1] | 0x20) == (second | 0x20);
}

// The names of a path the index keeps, after its drive: "C:\Users\a.txt"
// gives "Users", "a.txt".
std::vector<std::string> PathNames(const std::string& path) {
    std::vector<std::string> out;
    size_t from = 3;
    while (from < path.size()) {
        const size_t next = path.find('\\', from);
        std::string part = path.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (!part.empty()) out.push_back(std::move(part));
        if (next == std::string::npos) break;
        from = next + 1;
    }
    return out;
}

// The id that pairs a data file with its index: "$RKX81QZ.xlsx" and
// "$IKX81QZ.xlsx" share "KX81QZ.XLSX"; "Dc7.doc" is record 7 of drive C:, "C7".
std::optional<std::string> DataFileId(const std::string& name, BinKind kind, const util::CaseFolding& fold) {
    if (kind == BinKind::Vista) {
        if (!StartsWithLetters(name, '$', 'R')) return std::nullopt;
        return fold.Fold(name.substr(2));
    }
    if (name.size() < 3 || (name[0] | 0x20) != 'd' || (name[1] | 0x20) < 'a' || (name[1] | 0x20) > 'z')
        return std::nullopt;
    size_t end = 2;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == 2) return std::nullopt;
    return std::string(1, static_cast<char>(name[1] & ~0x20)) + name.substr(2, end - 2);
}

// What the bin's index says of each id it names, per folder of a bin.
using BinIndex = std::unordered_map<std::string, RecycledItem>;

BinIndex ReadBinIndex(const FoundFolder& folder, BinKind kind, const MftRecords& records, PartitionReader* volume,
                      const util::CaseFolding& fold) {
    BinIndex index;
    for (const FoundFile& file : folder.Files) {
        if (kind == BinKind::Vista && StartsWithLetters(file.Name, '$', 'I')) {
            const std::optional<std::vector<unsigned char>> bytes = ReadSmallFile(records, file.RecordPosition, volume, kLargestIndexFile);
            if (!bytes) continue;
            if (std::optional<RecycledItem> item = ParseRecycleBinIndex(bytes->data(), bytes->size()))
                index.try_emplace(fold.Fold(file.Name.substr(2)), std::move(*item));
        } else if (kind == BinKind::Xp && fold.Fold(file.Name) == fold.Fold("INFO2")) {
            const std::optional<std::vector<unsigned char>> bytes = ReadSmallFile(records, file.RecordPosition, volume, kLargestIndexFile);
            if (!bytes) continue;
            for (Info2Record& record : ParseInfo2(bytes->data(), bytes->size()))
                index.try_emplace(std::string(1, static_cast<char>(record.DriveLetter & ~0x20)) +
                                      std::to_string(record.Index),
                                  std::move(record.Item));
        }
    }
    return index;
}

// A file that goes to the place its owner knew.
struct Placement {
    FoundFile file;
    std::vector<std::string> names;  // the folders from the drive down, then the file's name
};

// A folder sent to the bin, or one inside it: where it goes and what its files are called there.
struct RecycledFolder {
    std::vector<std::string> names;  // from the drive down to the folder itself
    std::string storedAs;            // from the folder sent to the bin: "$RAB12CD\Sub"
    const RecycledItem* item = nullptr;
};

}  // namespace

void ListRecycledUnderOriginalNames(ScanResults& results, const MftRecords& records, PartitionReader* volume) {
    // Names compare as in the results: by the volume's case table when the scan read it.
    const util::CaseFolding fold = results.Folding();
    const size_t count = results.FolderCount();
    if (count == 0) return;
    // The bins, the folders in them (one per user), and what their indexes say.
    std::vector<BinKind> binOf(count, BinKind::None), userBinOf(count, BinKind::None);
    for (size_t f = 1; f < count; ++f) {
        const FoundFolder& folder = results.Folder(f);
        if (folder.Parent == ScanResults::kDriveFolder && folder.Key.Kind == FolderKind::Record) {
            const std::string name = fold.Fold(folder.Name);
            binOf[f] = name == fold.Fold("$Recycle.Bin") ? BinKind::Vista : name == fold.Fold("RECYCLER") ? BinKind::Xp
                                                                                                     : BinKind::None;
        } else if (folder.Parent != ScanResults::kNoFolder && binOf[folder.Parent] != BinKind::None) {
            userBinOf[f] = binOf[folder.Parent];
        }
    }
    std::map<size_t, BinIndex> indexes;
    for (size_t f = 1; f < count; ++f)
        if (userBinOf[f] != BinKind::None) indexes[f] = ReadBinIndex(results.Folder(f), userBinOf[f], records, volume, fold);
    auto itemFor = [&](size_t userBin, const std::string& name) -> const RecycledItem* {
        auto bin = indexes.find(userBin);
        if (bin == indexes.end()) return nullptr;
        const std::optional<std::string> id = DataFileId(name, userBinOf[userBin], fold);
        if (!id) return nullptr;
        auto it = bin->second.find(*id);
        return it == bin->second.end() ? nullptr : &it->second;
    };

    // Folders sent to the bin, and the folders in them (a folder comes after its parent).
    std::vector<std::optional<RecycledFolder>> recycledFolder(count);
    for (size_t f = 1; f < count; ++f) {
        const FoundFolder& folder = results.Folder(f);
        if (folder.Parent == ScanResults::kNoFolder) continue;
        if (userBinOf[folder.Parent] != BinKind::None) {
            if (const RecycledItem* item = itemFor(folder.Parent, folder.Name))
                recycledFolder[f] = RecycledFolder{PathNames(item->OriginalPath), folder.Name, item};
        } else if (const std::optional<RecycledFolder>& above = recycledFolder[folder.Parent]) {
            RecycledFolder inside = *above;
            inside.names.push_back(folder.Name);
            inside.storedAs += "\\" + folder.Name;
            recycledFolder[f] = std::move(inside);
        }
    }

    // Which files go elsewhere.
    std::vector<Placement> placements;
    std::vector<std::vector<bool>> placed(count);  // by folder and place in it
    for (size_t f : results.FoldersWithFiles()) {
        const FoundFolder& folder = results.Folder(f);
        placed[f].assign(folder.Files.size(), false);
        for (size_t k = 0; k < folder.Files.size(); ++k) {
            const FoundFile& file = folder.Files[k];
            RecycleBinMark mark;
            std::vector<std::string> names;
            if (userBinOf[f] != BinKind::None) {
                const RecycledItem* item = itemFor(f, file.Name);
                if (!item) continue;
                names = PathNames(item->OriginalPath);
                mark = RecycleBinMark{file.Name, item->DeletedTime, item->OriginalPath,
                                      item->Size != static_cast<uint64_t>(file.Size)};
            } else if (const std::optional<RecycledFolder>& in = recycledFolder[f]) {
                names = in->names;
                names.push_back(file.Name);
                const std::string relative = in->storedAs.substr(std::min(in->storedAs.size(), in->storedAs.find('\\')));
                mark = RecycleBinMark{in->storedAs + "\\" + file.Name, in->item->DeletedTime,
                                      in->item->OriginalPath + relative + "\\" + file.Name, false};
            } else {
                continue;
            }
            if (names.empty()) continue;
            placed[f][k] = true;
            Placement placement{file, std::move(names)};
            placement.file.Recycled = std::make_shared<const RecycleBinMark>(std::move(mark));
            placements.push_back(std::move(placement));
        }
    }
    if (placements.empty()) return;

    // The results again: every other file where it was, then the recycled
    // ones where they lived, the latest deletion first.
    ScanResults out;
    out.Start(results.Folder(ScanResults::kDriveFolder).Name, fold);
    std::map<std::pair<size_t, std::string>, size_t> byName;  // (parent, folded name) -> folder of out
    auto makeFolder = [&](size_t parent, FolderKey key, const std::string& name) {
        const size_t made = out.FolderIn(parent, key, name);
        if (key.Kind == FolderKind::Record || key.Kind == FolderKind::Named)
            byName.try_emplace({parent, fold.Fold(name)}, made);
        return made;
    };
    std::vector<size_t> copyOf(count, ScanResults::kNoFolder);
    copyOf[ScanResults::kDriveFolder] = ScanResults::kDriveFolder;
    std::function<size_t(size_t)> copyFolder = [&](size_t f) {
        if (copyOf[f] == ScanResults::kNoFolder) {
            const FoundFolder& folder = results.Folder(f);
            copyOf[f] = makeFolder(copyFolder(folder.Parent), folder.Key, folder.Name);
        }
        return copyOf[f];
    };
    // The tree as it was, in its order, but for the folders sent to the bin.
    for (size_t f = 1; f < count; ++f)
        if (!recycledFolder[f]) copyFolder(f);
    for (size_t f : results.FoldersWithFiles())
        for (size_t k = 0; k < results.Folder(f).Files.size(); ++k)
            if (!placed[f][k]) out.Add(copyOf[f], results.Folder(f).Files[k]);
    std::stable_sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
        return a.file.Recycled->DeletedTime > b.file.Recycled->DeletedTime;
    });
    std::map<std::pair<size_t, std::string>, uint64_t> nextNumber;  // (folder, folded name) -> number to try
    for (Placement& placement : placements) {
        size_t folder = ScanResults::kDriveFolder;
        std::string path = fold.Fold(out.PathOf(folder));
        for (size_t n = 0; n + 1 < placement.names.size(); ++n) {
            const std::string& name = placement.names[n];
            path += fold.Fold(name) + "\\";
            auto known = byName.find({folder, fold.Fold(name)});
            folder = known != byName.end()
                         ? known->second
                         : makeFolder(folder, FolderKey{FolderKind::Named, std::hash<std::string>()(path)}, name);
        }
        const std::string name = placement.names.back();
        placement.file.Name = name;
        if (out.Add(folder, placement.file)) continue;
        // Numbered on from the last number this name took in this folder, without limit.
        uint64_t& number = nextNumber[{folder, fold.Fold(name)}];
        number = std::max<uint64_t>(number, 2);
        do placement.file.Name = ScanResults::Numbered(name, number++);
        while (!out.Add(folder, placement.file));
    }
    results = std::move(out);
}

}  // namespace vantrel
