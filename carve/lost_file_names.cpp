#include "carve/lost_file_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <unordered_set>

#include "carve/format_check.h"
#include "format/attribute.h"
#include "format/index_block.h"
#include "format/run_list.h"

namespace vantrel {
namespace {

constexpr uint64_t kRecordNumberMask = 0xFFFFFFFFFFFF;
constexpr size_t kReadBytes = size_t{1} << 20;

// The index of file names is the one called "$I30".
bool NamedI30(const unsigned char* record, uint32_t recordSize, uint32_t a) {
    static const unsigned char kName[8] = {'$', 0, 'I', 0, '3', 0, '0', 0};
    if (a + 12 > recordSize || record[a + 9] != 4) return false;
    const uint32_t at = a + ReadU16(record + a + 10);
    return at + sizeof kName <= recordSize && std::memcmp(record + at, kName, sizeof kName) == 0;
}

uint64_t Hash(uint64_t value, const std::string& text, uint64_t more = 0) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(value >> (8 * i)));
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(more >> (8 * i)));
    for (const char c : text) mix(static_cast<unsigned char>(c));
    return h;
}

struct FolderIndex {
    uint64_t Record = 0;
    uint32_t BlockBytes = 0;
    uint64_t Bytes = 0;  // of the index blocks, as the attribute says
    RunList Runs;
    std::vector<std::string> RootNames;  // the entries in use of its index root
};

// One pass over the records the image keeps (folders, deleted files): every
// name such a record holds, by folder, and the index of every folder. A large
// folder's index allocation lies in records of its own (its attribute list
// names them), in pieces by their first VCN: each is taken to its base record.
void SurveyRecords(const MftRecords& records, std::unordered_set<uint64_t>& held, std::vector<FolderIndex>& folders) {
    const uint32_t size = records.RecordSize;
    std::map<uint64_t, FolderIndex> byRecord;
    std::map<uint64_t, std::map<uint64_t, RunList>> pieces;  // by base record, by first VCN
    for (uint64_t position = 0; position + size <= records.Image.size(); position += size) {
        const unsigned char* r = records.At(position);
        if (!r) continue;
        const RecordHeader header = ReadRecordHeader(r);
        const uint64_t base = header.IsBase() ? header.Number : header.BaseReference & kRecordNumberMask;
        ForEachAttribute(r, size, [&](uint32_t a) {
            const std::optional<AttributeHeader> attribute = AttributeAt(r, size, a);
            if (!attribute) return true;
            if (attribute->Type == kFileNameType && !attribute->NonResident) {
                const std::optional<std::string> name = FileNameAt(r, size, a);
                const std::optional<uint64_t> parent = ParentReferenceAt(r, size, a);
                if (name && parent) held.insert(Hash(*parent & kRecordNumberMask, *name));
            } else if (attribute->Type == kIndexRootType && !attribute->NonResident && NamedI30(r, size, a)) {
                if (const auto value = ResidentValueAt(r, size, a); value && value->second >= 12) {
                    FolderIndex& folder = byRecord[base];
                    folder.BlockBytes = ReadU32(r + value->first + 8);
                    for (IndexedName& name : ReadIndexRoot(r + value->first, value->second))
                        folder.RootNames.push_back(std::move(name.Name));
                }
            } else if (attribute->Type == kIndexAllocationType && attribute->NonResident && NamedI30(r, size, a)) {
                if (const auto fields = NonResidentAt(r, size, a)) {
                    pieces[base][fields->FirstVcn] = DecodeRunList(r, fields->RunsOffset, size, [] {});
                    if (fields->FirstVcn == 0 && fields->RealSize > 0) byRecord[base].Bytes = static_cast<uint64_t>(fields->RealSize);
                }
            }
            return true;
        });
    }
    for (auto& [record, folder] : byRecord) {
        folder.Record = record;
        // The pieces in the order of their VCNs, from the first on.
        if (const auto found = pieces.find(record); found != pieces.end() && found->second.count(0))
            for (auto& [vcn, runs] : found->second) folder.Runs.insert(folder.Runs.end(), runs.begin(), runs.end());
        const uint32_t block = folder.BlockBytes;
        if (!folder.Runs.empty() && folder.Bytes > 0 && block >= 512 && block <= (1u << 16) && (block & (block - 1)) == 0)
            folders.push_back(std::move(folder));
    }
}

// The folder's index blocks, one after another through its runs.
template <class OnBlock>
uint64_t ReadBlocks(const FolderIndex& folder, PartitionReader& reader, uint64_t most, OnBlock&& onBlock) {
    const uint64_t cluster = reader.Geometry().BytesPerCluster;
    std::vector<unsigned char> pending, chunk;
    uint64_t read = 0;
    for (const DataRun& run : folder.Runs) {
        for (uint64_t done = 0; done < run.Length && read < std::min(folder.Bytes, most);) {
            const uint64_t clusters = std::min<uint64_t>(run.Length - done, std::max<uint64_t>(1, kReadBytes / cluster));
            chunk.assign(clusters * cluster, 0);
            if (!run.Sparse) (void)reader.ReadClusters(run.Lcn + static_cast<int64_t>(done), clusters, chunk.data());
            pending.insert(pending.end(), chunk.begin(), chunk.end());
            read += chunk.size();
            done += clusters;
            size_t used = 0;
            for (; pending.size() - used >= folder.BlockBytes; used += folder.BlockBytes)
                onBlock(pending.data() + used);
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        }
    }
    return read;
}

// The format a name's extension says, or null when it says none the carving knows.
const CarvedFormat* FormatOfName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return nullptr;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return FormatOfKind(ext == "jpeg" ? "jpg" : ext == "tiff" ? "tif" : ext);
}

}  // namespace

std::vector<long> MatchLostNames(const std::vector<CarvedFile>& files, const std::vector<LostFileName>& names) {
    std::multimap<uint64_t, size_t> bySize;
    for (size_t i = 0; i < names.size(); ++i) bySize.emplace(names[i].Size, i);
    std::vector<long> match(files.size(), -1);
    std::vector<bool> taken(names.size(), false);
    for (size_t f = 0; f < files.size(); ++f) {
        const CarvedFormat* format = FormatOfKind(files[f].Kind);
        long only = -1;
        int candidates = 0;
        const auto [from, to] = bySize.equal_range(files[f].Size);
        for (auto it = from; it != to; ++it) {
            const CarvedFormat* said = FormatOfName(names[it->second].Name);
            if (said && said != format) continue;
            ++candidates;
            only = static_cast<long>(it->second);
        }
        if (candidates == 1 && !taken[static_cast<size_t>(only)]) {
            taken[static_cast<size_t>(only)] = true;
            match[f] = only;
        }
    }
    return match;
}

std::vector<LostFileName> FindLostFileNames(const MftRecords& records, PartitionReader& reader,
                                            const std::function<bool()>& keepGoing, uint64_t mostBytes) {
    std::unordered_set<uint64_t> held, seen;
    std::vector<FolderIndex> folders;
    SurveyRecords(records, held, folders);
    std::vector<LostFileName> lost;
    uint64_t read = 0;
    for (const FolderIndex& folder : folders) {
        if (read >= mostBytes || (keepGoing && !keepGoing())) break;
        // The names in use in the folder (the files that exist: the image
        // keeps no record of theirs), then what only the slack keeps.
        std::unordered_set<uint64_t> inUse;
        for (const std::string& name : folder.RootNames) inUse.insert(Hash(folder.Record, name));
        std::vector<IndexedName> slack;
        read += ReadBlocks(folder, reader, mostBytes - read, [&](const unsigned char* block) {
            for (IndexedName& name : ReadIndexBlock(block, folder.BlockBytes)) {
                if ((name.Parent & kRecordNumberMask) != folder.Record) continue;
                if (!name.InSlack) inUse.insert(Hash(folder.Record, name.Name));
                else slack.push_back(std::move(name));
            }
        });
        for (IndexedName& name : slack) {
            const uint64_t key = Hash(folder.Record, name.Name);
            if (inUse.count(key) || held.count(key)) continue;  // a file or a record still holds it
            if (!seen.insert(Hash(folder.Record, name.Name, name.Size)).second) continue;
            lost.push_back(LostFileName{std::move(name.Name), name.Size, name.Times, folder.Record});
        }
    }
    return lost;
}

}  // namespace vantrel
