#include "ntfs/deleted_file_scan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "disk/boot_sector_restore.h"
#include "platform/date_time.h"

namespace vantrel {
namespace {

bool StartsWithRecordSignature(const unsigned char* cluster) { return cluster[0] == 0x46 && cluster[1] == 0x49; }

}  // namespace

std::string TrimFileMask(const std::string& mask) {
    size_t begin = 0, end = mask.size();
    while (begin < end && static_cast<unsigned char>(mask[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(mask[end - 1]) <= ' ') --end;
    std::string out = mask.substr(begin, end - begin);
    return out.empty() ? std::string(kEveryNameMask) : out;
}

DeletedFileScan::DeletedFileScan(SectorAccess& disks, const LanguageFile& texts, UserPrompt& prompt,
                                 ScanFrontEnd& frontEnd, FolderTree& tree, ScanFlags& flags)
    : disks_(disks), texts_(texts), prompt_(prompt), frontEnd_(frontEnd), tree_(tree), flags_(flags) {}

void DeletedFileScan::BeginStep(int step, const char* key, const char* fallback) {
    frontEnd_.ShowStep(step, texts_.LangText("General", key, fallback));
    frontEnd_.ShowPercent(0);
    lastPercent_ = 0;
}

// The pump between attributes: a stop abandons the record's walk, a skip does not.
bool DeletedFileScan::AttributeStep() {
    frontEnd_.Pump();
    return flags_.ScanRunning;
}

bool DeletedFileScan::Pump() {
    frontEnd_.Pump();
    return flags_.ScanRunning && !flags_.SkipStep;
}

void DeletedFileScan::ShowPercent(int64_t done, int64_t total) {
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        frontEnd_.ShowPercent(percent);
    }
}

bool DeletedFileScan::ReadCluster(int64_t cluster, unsigned char* buffer) {
    auto sector = static_cast<uint32_t>(ClusterToSector(cluster, selection_.PartitionStartSector));
    return disks_.ReadSectors(selection_.SelectedDrive, sector, buffer, kClusterSize);
}

ScanOutcome DeletedFileScan::Run(const Selection& selection, const ScanOptions& options, ScanSession& session) {
    selection_ = selection;
    ScanOutcome outcome;
    FindBootRecord(disks_, selection_, prompt_, texts_, [this] { frontEnd_.Pump(); });

    session.Results.Clear();
    session.ScannedPartition = selection_;
    FolderTable folders;
    std::string maskText = TrimFileMask(options.FileMask);
    std::optional<platform::FileMask> mask;
    if (maskText != kEveryNameMask) {
        mask = platform::FileMask::Compile(maskText, &outcome.MaskError);
        if (!mask) {
            outcome.MaskRejected = true;
            prompt_.Inform(texts_.LangText("General", "BadMask", "This file mask cannot be used:") + " " + maskText +
                           " (" + outcome.MaskError + ")");
            return outcome;
        }
    }

    tree_.Clear();
    tree_.AddTopLevel(selection_.SelectedDrive);
    flags_.ScanRunning = true;
    flags_.SkipStep = false;
    lastPercent_ = 0;
    session.MFTChunks.clear();
    frontEnd_.ScanStarted();

    auto endScan = [&]() {
        outcome.Stopped = !flags_.ScanRunning;
        flags_.ScanRunning = false;
        frontEnd_.ScanEnded();
        if (outcome.FoundCount == 0) {
            session.Results.Clear();
            prompt_.Inform(texts_.LangText("General", "NotFound", "Found 0 deleted files on this drive!"));
        }
        return outcome;
    };
    auto betweenSteps = [&]() {
        frontEnd_.Pump();
        if (!flags_.ScanRunning) return false;
        flags_.SkipStep = false;
        return true;
    };

    FindChunks(session);
    if (!betweenSteps() || session.MFTChunks.empty()) return endScan();
    ReadChunks(session);
    if (!betweenSteps() || session.MFTImage.size() <= kRecordSize) return endScan();
    FindFolders(session, folders);
    if (!betweenSteps()) return endScan();
    FindFiles(session, folders, options, mask ? &*mask : nullptr, outcome);
    return endScan();
}

ScanOutcome DeletedFileScan::ScanImage(const Selection& selection, const ScanOptions& options, ScanSession& session) {
    selection_ = selection;
    ScanOutcome outcome;
    std::string maskText = TrimFileMask(options.FileMask);
    std::optional<platform::FileMask> mask;
    if (maskText != kEveryNameMask) mask = platform::FileMask::Compile(maskText, &outcome.MaskError);
    if (maskText != kEveryNameMask && !mask) {
        outcome.MaskRejected = true;
        return outcome;
    }
    session.Results.Clear();
    tree_.Clear();
    tree_.AddTopLevel(selection_.SelectedDrive);
    flags_.ScanRunning = true;
    flags_.SkipStep = false;
    FolderTable folders;
    if (session.MFTImage.size() > kRecordSize) {
        FindFolders(session, folders);
        flags_.SkipStep = false;
        if (flags_.ScanRunning) FindFiles(session, folders, options, mask ? &*mask : nullptr, outcome);
    }
    outcome.Stopped = !flags_.ScanRunning;
    flags_.ScanRunning = false;
    return outcome;
}

void DeletedFileScan::FindChunks(ScanSession& session) {
    BeginStep(1, "Step1", "Find MFT records");
    const int32_t spacing = selection_.PartitionClusterCount / kProbeCount;
    unsigned char probe[kClusterSize];
    for (int k = 1; k <= kProbeCount; ++k) {
        if (!Pump()) continue;
        ShowPercent(k, kProbeCount);
        if (k * 100 / kProbeCount > kLastProbePercent) continue;
        const int32_t w = spacing * k;
        if (!ReadCluster(w, probe) || !StartsWithRecordSignature(probe)) continue;
        int32_t lower = 0, upper = 0;
        BisectEdge(w, spacing, true, lower);
        BisectEdge(w, spacing, false, upper);
        // A chunk whose edges crossed holds nothing.
        session.MFTChunks.push_back(MftChunk{lower, upper > lower ? upper - lower : 0});
    }
}

// Moves from the probe toward the edge of the run of clusters that begin with
// the record signature, halving the step each pass; the edge may end one
// cluster off either way.
bool DeletedFileScan::BisectEdge(int32_t probe, int32_t spacing, bool lower, int32_t& edge) {
    unsigned char cluster[kClusterSize];
    int32_t c = probe, d = spacing - 1;
    do {
        if (!Pump()) d = 0;
        cluster[0] = cluster[1] = 0;
        ReadCluster(c, cluster);
        d /= 2;
        bool inside = StartsWithRecordSignature(cluster);
        c = (inside == lower) ? c - d : c + d;
    } while (d != 0);
    edge = c;
    return true;
}

void DeletedFileScan::ReadChunks(ScanSession& session) {
    BeginStep(2, "Step2", "Read MFT records");
    session.MFTImage.clear();
    session.MFTImage.shrink_to_fit();

    int64_t total = 0;
    for (const auto& chunk : session.MFTChunks) total += chunk.Length;
    int64_t bytes = total * kClusterSize;
    if (bytes <= 0) return;
    auto allocate = [&session](int64_t size) {
        if (size + kRecordSize > INT32_MAX) return false;
        try {
            session.MFTImage.resize(static_cast<size_t>(size + kRecordSize));  // filled below
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    if (!allocate(bytes)) {
        session.MFTChunks.resize(1);
        bytes = static_cast<int64_t>(session.MFTChunks[0].Length) * kClusterSize;
        if (!allocate(bytes)) {
            session.MFTImage.clear();
            return;
        }
    }

    ClusterCopies copies;
    size_t off = 0;
    const size_t chunks = session.MFTChunks.size();
    for (size_t i = 0; i < chunks; ++i) {
        const MftChunk chunk = session.MFTChunks[i];
        if (!Pump()) continue;
        if (chunks > 1) ShowPercent(static_cast<int64_t>(i), static_cast<int64_t>(chunks - 1));
        const int64_t q = chunk.Length / kChunkReadClusters, r = chunk.Length % kChunkReadClusters;
        for (int64_t j = 0; j < q; ++j) {
            if (!Pump()) continue;
            FillClusters(session.MFTImage, off, chunk.Start + kChunkReadClusters * j, kChunkReadClusters, copies);
            off += kChunkReadClusters * kClusterSize;
        }
        if (r > 0) {
            FillClusters(session.MFTImage, off, chunk.Start + kChunkReadClusters * q, r, copies);
            off += static_cast<size_t>(r * kClusterSize);
        }
    }
    // Blocks passed over are missing; the end of the image stays zero.
    std::fill(session.MFTImage.begin() + static_cast<std::ptrdiff_t>(off), session.MFTImage.end(), 0);
}

// Chunks overlap: every probe inside a long MFT adds a chunk around itself.
// Clusters that an earlier read brought into the image are copied from there
// instead of being read from the disk again; the image holds the same bytes.
void DeletedFileScan::FillClusters(MftImage& image, size_t off, int64_t cluster, int64_t count,
                                   ClusterCopies& copies) {
    while (count > 0) {
        int64_t take = count;
        auto after = copies.upper_bound(cluster);
        if (after != copies.begin()) {
            auto covering = std::prev(after);
            const int64_t end = covering->first + covering->second.clusters;
            if (cluster < end) {
                take = std::min(count, end - cluster);
                std::memcpy(image.data() + off,
                            image.data() + covering->second.offset + (cluster - covering->first) * kClusterSize,
                            static_cast<size_t>(take * kClusterSize));
                cluster += take, off += static_cast<size_t>(take * kClusterSize), count -= take;
                continue;
            }
        }
        if (after != copies.end()) take = std::min(count, after->first - cluster);
        auto sector = static_cast<uint32_t>(ClusterToSector(cluster, selection_.PartitionStartSector));
        if (disks_.ReadSectors(selection_.SelectedDrive, sector, image.data() + off,
                               static_cast<uint32_t>(take * kClusterSize)))
            copies[cluster] = ClusterCopy{take, off};  // a failed read leaves zeros there
        cluster += take, off += static_cast<size_t>(take * kClusterSize), count -= take;
    }
}

void DeletedFileScan::FindFolders(ScanSession& session, FolderTable& folders) {
    BeginStep(3, "Step3", "Find folders");
    const int64_t end = static_cast<int64_t>(session.MFTImage.size()) - kRecordSize;
    auto attributeStep = [this] { return AttributeStep(); };
    for (int64_t p = 0; p < end; p += kRecordSize) {
        if (!Pump()) continue;
        ShowPercent(p, end);
        unsigned char* record = session.MFTImage.data() + p;
        if (!HasRecordSignature(record)) continue;
        AttributeSpots spots;
        if (!WalkAttributes(record, spots, attributeStep)) continue;
        if (!spots.IsFolder() || spots.FileName == 0) continue;
        ApplyFixups(record);
        auto name = FileNameAt(record, spots.FileName);
        auto parent = ParentNumberAt(record, spots.FileName);
        if (!name || !parent || name->empty() || (*name)[0] == '$') continue;
        folders.Add(RecordNumber(record), static_cast<int64_t>(*parent), std::move(*name));
    }
}

void DeletedFileScan::FindFiles(ScanSession& session, const FolderTable& folders, const ScanOptions& options,
                                const platform::FileMask* mask, ScanOutcome& outcome) {
    BeginStep(4, "Step4", "Find files");
    const int64_t end = static_cast<int64_t>(session.MFTImage.size()) - kRecordSize;
    auto attributeStep = [this] { return AttributeStep(); };
    auto pathStep = [this] { return Pump(); };
    TMFTFile& file = session.CurrentFile;
    for (int64_t p = 0; p + kRecordSize <= end; p += kRecordSize) {
        if (!Pump()) return;
        ShowPercent(p, end);
        unsigned char* record = session.MFTImage.data() + p;
        if (!HasRecordSignature(record)) continue;
        if (!options.ShowAllFiles && RecordFlags(record) != 0) continue;
        if (++outcome.FoundCount % 100 == 0) frontEnd_.ShowFoundCount(outcome.FoundCount);
        AttributeSpots spots;
        if (!WalkAttributes(record, spots, attributeStep)) continue;
        if (spots.IsFolder() || spots.FileName == 0 || spots.Data == 0) continue;
        ApplyFixups(record);
        auto name = FileNameAt(record, spots.FileName);
        auto parent = ParentNumberAt(record, spots.FileName);
        auto data = DataSizeAt(record, spots.Data);
        if (!name || !parent || !data || name->empty() || (*name)[0] == '$') continue;
        if (size_t eq = name->find('='); eq != std::string::npos) name->erase(eq, 1);
        if (mask && !mask->Matches(*name)) continue;

        file.Name = std::move(*name);
        // Without $STANDARD_INFORMATION the creation time kept in $FILE_NAME serves.
        std::optional<int64_t> time = spots.StandardInformation ? CreationTimeAt(record, spots.StandardInformation)
                                                                : std::nullopt;
        if (!time) time = FileNameCreationTimeAt(record, spots.FileName);
        file.Time = time.value_or(0);
        file.Resident = data->Resident;
        file.Size = data->Size;
        file.ParentNumber = static_cast<int64_t>(*parent);

        auto section = BuildSectionName(file.Name, file.ParentNumber, folders, selection_.SelectedDrive, pathStep);
        if (!section) return;
        file.Path = *section;
        if (!session.Results.SectionExists(file.Path))
            AddFolderPath(tree_, file.Path, session.Results, selection_.SelectedDrive);
        if (session.Results.ValueExists(file.Path, file.Name)) continue;
        platform::LocalDateTimeText when = platform::FormatFileTime(file.Time);
        session.Results.Write(file.Path, file.Name,
                              FormatResultValue(static_cast<uint32_t>(p), when.date, when.time, file.Size));
    }
}

}  // namespace vantrel
