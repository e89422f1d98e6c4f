#include "ntfs/deleted_file_scan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "disk/background_reads.h"
#include "disk/ntfs_boot_sector.h"
#include "ntfs/record_reading.h"
#include "ntfs/attribute.h"
#include "ntfs/file_data.h"
#include "ntfs/file_records.h"
#include "ntfs/file_folders.h"
#include "ntfs/run_list.h"
#include "platform/work_ahead.h"

namespace vantrel {

DeletedFileScan::DeletedFileScan(SectorAccess& disks, ScanEvents& events)
    : disks_(disks), events_(events), reader_(disks, SelectedPartition{}) {}

void DeletedFileScan::BeginStep(ScanStep step) {
    events_.StepStarted(step);
    events_.PercentDone(0);
    lastPercent_ = 0;
}

// The pump between attributes: a stop abandons the record's walk, a skip does not.
bool DeletedFileScan::AttributeStep() {
    events_.Poll();
    return !Stopped();
}

bool DeletedFileScan::Pump() {
    events_.Poll();
    const ScanRequests& requests = events_.Requests();
    return !requests.StopAsked() && !requests.SkipAsked();
}

void DeletedFileScan::ShowPercent(int64_t done, int64_t total) {
    int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        events_.PercentDone(percent);
    }
}

void DeletedFileScan::StartSession(const SelectedPartition& partition, ScanSession& session) {
    reader_ = PartitionReader(disks_, partition);
    volume_ = nullptr;
    bitmap_.reset();
    bitmapPlan_.reset();
    bitmapPlanTried_ = false;
    session.Results.Start(partition.Drive);
    session.ScannedPartition = partition;
    lastPercent_ = 0;
}

ScanOutcome DeletedFileScan::Run(const NtfsVolume& volume, const ScanOptions& options, ScanSession& session) {
    ScanOutcome outcome;
    session.Results.Clear();
    const platform::NameFilter filter = platform::NameFilter::FromUserText(options.FileMask);
    if (!filter.Valid()) {
        outcome.MaskRejected = true;
        outcome.MaskError = filter.Error();
        return outcome;
    }

    StartSession(volume.Partition, session);
    volume_ = &reader_;
    session.Chunks.clear();
    events_.ScanStarted();

    auto endScan = [&]() {
        outcome.Stopped = Stopped();
        events_.ScanEnded();
        if (outcome.FoundCount == 0) session.Results.Clear();
        return outcome;
    };
    auto betweenSteps = [&]() {
        events_.Poll();
        if (Stopped()) return false;
        events_.Requests().ClearSkip();
        return true;
    };

    FolderTable folders;
    // The MFT where the volume says it is; probing where the volume cannot say.
    // A skip or a stop in Step 1 leaves the MFT unfound.
    BeginStep(ScanStep::FindMft);
    std::optional<MftLocation> location;
    bool stepGoesOn = Pump();
    if (stepGoesOn && volume.Boot) location = LocateMft(reader_, *volume.Boot);
    stepGoesOn = stepGoesOn && Pump();
    if (!stepGoesOn) location.reset();
    else if (location) ShowPercent(1, 1);
    else FindChunks(session);
    if (!betweenSteps() || (!location && session.Chunks.empty())) return endScan();
    // The records are surveyed while the MFT is read, when the volume tells
    // where it lies; else in Step 3, once the records tell their size.
    std::optional<MftSurvey> survey;
    std::optional<EarlyFileReadings> early;
    if (location) {
        session.Index.UseRecordOrder();
        survey.emplace(session.Image, session.ScannedPartition.Geometry.BytesPerRecord, session.Index);
        if (!options.ShowAllFiles) early.emplace(*survey, session.Records(), filter);
        ReadMft(*location, session, *survey, early ? &*early : nullptr);
        outcome.Mft = location->FromMirror ? MftFound::ThroughMirror : MftFound::ThroughBootSector;
        outcome.MftComplete = !location->Incomplete;
    } else {
        ReadChunks(session);
        TakeSizesFromImage(session);
        session.Index.ReadHeaders(session.Image, session.ScannedPartition.Geometry.BytesPerRecord);
        survey.emplace(session.Image, session.ScannedPartition.Geometry.BytesPerRecord, session.Index);
        outcome.Mft = MftFound::ByProbing;
    }
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    // The sizes the MFT told (probing) hold for every later read.
    reader_ = PartitionReader(disks_, session.ScannedPartition);
    bitmap_ = bitmapPlan_ ? ReadClusterBitmap(std::move(*bitmapPlan_), reader_)
                          : ReadClusterBitmap(session.Records(), reader_);
    outcome.MftRecords = session.Image.size() > recordSize ? session.Image.size() / recordSize - 1 : 0;
    ShowMftFound(outcome);
    if (!betweenSteps() || session.Image.size() <= recordSize) return endScan();
    FindFolders(session, *survey, folders);
    if (!betweenSteps()) return endScan();
    FindFiles(session, *survey, folders, options, filter, outcome, early ? &*early : nullptr);
    return endScan();
}

ScanOutcome DeletedFileScan::ScanImage(const SelectedPartition& partition, const ScanOptions& options,
                                       ScanSession& session) {
    ScanOutcome outcome;
    const platform::NameFilter filter = platform::NameFilter::FromUserText(options.FileMask);
    if (!filter.Valid()) {
        outcome.MaskRejected = true;
        outcome.MaskError = filter.Error();
        return outcome;
    }
    StartSession(partition, session);
    FolderTable folders;
    if (session.Image.size() > partition.Geometry.BytesPerRecord) {
        MftSurvey survey(session.Image, partition.Geometry.BytesPerRecord, session.Index);
        FindFolders(session, survey, folders);
        events_.Requests().ClearSkip();
        if (!Stopped()) FindFiles(session, survey, folders, options, filter, outcome, nullptr);
    }
    outcome.Stopped = Stopped();
    return outcome;
}

// Only the cluster's first sector is read: the signature is all a probe needs.
bool DeletedFileScan::StartsWithRecordSignature(int64_t cluster) {
    const PartitionGeometry& g = reader_.Geometry();
    cluster_.resize(std::max<uint32_t>(g.BytesPerSector, 512));
    cluster_[0] = cluster_[1] = 0;
    std::optional<uint64_t> sector = g.ClusterSector(cluster);
    return sector && disks_.ReadSectors(reader_.Partition().Drive, *sector, cluster_.data(), cluster_.size()) &&
           HasRecordSignature(cluster_.data());
}

void DeletedFileScan::FindChunks(ScanSession& session) {
    const int64_t spacing = static_cast<int64_t>(reader_.Geometry().ClusterCount() / kProbeCount);
    for (int k = 1; k <= kProbeCount; ++k) {
        if (!Pump()) continue;
        ShowPercent(k, kProbeCount);
        if (k * 100 / kProbeCount > kLastProbePercent) continue;
        const int64_t w = spacing * k;
        if (!StartsWithRecordSignature(w)) continue;
        const int64_t lower = BisectEdge(w, spacing, true);
        const int64_t upper = BisectEdge(w, spacing, false);
        // A chunk whose edges crossed holds nothing.
        session.Chunks.push_back(MftChunk{lower, upper > lower ? static_cast<uint64_t>(upper - lower) : 0});
    }
}

// Moves from the probe toward the edge of the run of clusters that begin with
// the record signature, halving the step each pass; the edge may end one
// cluster off either way.
int64_t DeletedFileScan::BisectEdge(int64_t probe, int64_t spacing, bool lower) {
    int64_t c = probe, d = spacing - 1;
    do {
        if (!Pump()) d = 0;
        const bool inside = StartsWithRecordSignature(c);
        d /= 2;
        c = (inside == lower) ? c - d : c + d;
    } while (d != 0);
    return c;
}

void DeletedFileScan::ReadChunks(ScanSession& session) {
    BeginStep(ScanStep::ReadMft);
    const PartitionGeometry& geometry = reader_.Geometry();
    const uint32_t recordSize = geometry.BytesPerRecord;
    session.Image.clear();

    uint64_t total = 0;
    for (const auto& chunk : session.Chunks) total += chunk.Length;
    auto allocate = [&session, recordSize](uint64_t bytes) {
        if (bytes == 0 || bytes > SIZE_MAX - recordSize) return false;
        try {
            session.Image.WholeBytes().resize(static_cast<size_t>(bytes + recordSize));  // filled below
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
    };
    if (total == 0) return;
    if (!allocate(geometry.ClustersToBytes(total))) {
        session.Chunks.resize(1);
        if (!allocate(geometry.ClustersToBytes(session.Chunks[0].Length))) {
            session.Image.clear();
            return;
        }
    }

    ClusterCopies copies;
    size_t off = 0;
    const size_t chunks = session.Chunks.size();
    for (size_t i = 0; i < chunks; ++i) {
        const MftChunk chunk = session.Chunks[i];
        if (!Pump()) continue;
        if (chunks > 1) ShowPercent(static_cast<int64_t>(i), static_cast<int64_t>(chunks - 1));
        const uint64_t q = chunk.Length / kChunkReadClusters, r = chunk.Length % kChunkReadClusters;
        for (uint64_t j = 0; j < q; ++j) {
            if (!Pump()) continue;
            FillClusters(session.Image, off, chunk.Start + static_cast<int64_t>(kChunkReadClusters * j),
                         kChunkReadClusters, copies);
            off += geometry.ClustersToBytes(kChunkReadClusters);
        }
        if (r > 0) {
            FillClusters(session.Image, off, chunk.Start + static_cast<int64_t>(kChunkReadClusters * q), r, copies);
            off += geometry.ClustersToBytes(r);
        }
    }
    // Blocks passed over are missing; the end of the image stays zero.
    platform::ImageBytes& bytes = session.Image.WholeBytes();
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(off), bytes.end(), 0);
}

// Chunks overlap: every probe inside a long MFT adds a chunk around itself.
// Clusters that an earlier read brought into the image are copied from there
// instead of being read from the disk again; the image holds the same bytes.
void DeletedFileScan::FillClusters(MftImage& image, size_t off, int64_t cluster, uint64_t count,
                                   ClusterCopies& copies) {
    const PartitionGeometry& geometry = reader_.Geometry();
    while (count > 0) {
        uint64_t take = count;
        auto after = copies.upper_bound(cluster);
        if (after != copies.begin()) {
            auto covering = std::prev(after);
            const int64_t end = covering->first + static_cast<int64_t>(covering->second.clusters);
            if (cluster < end) {
                take = std::min<uint64_t>(count, static_cast<uint64_t>(end - cluster));
                std::memcpy(image.data() + off,
                            image.data() + covering->second.offset +
                                geometry.ClustersToBytes(static_cast<uint64_t>(cluster - covering->first)),
                            geometry.ClustersToBytes(take));
                cluster += static_cast<int64_t>(take), off += geometry.ClustersToBytes(take), count -= take;
                continue;
            }
        }
        if (after != copies.end()) take = std::min<uint64_t>(count, static_cast<uint64_t>(after->first - cluster));
        if (reader_.ReadClusters(cluster, take, image.data() + off))
            copies[cluster] = ClusterCopy{take, off};  // a failed read leaves zeros there
        cluster += static_cast<int64_t>(take), off += geometry.ClustersToBytes(take), count -= take;
    }
}

void DeletedFileScan::ShowMftFound(const ScanOutcome& outcome) {
    events_.MftFound(MftReport{outcome.Mft, outcome.MftRecords, outcome.MftComplete});
}

namespace {
// How long the window may go without a pump while Step 2 waits for reads,
// and how many records the scan reads for Step 4 between looks at the reads.
constexpr std::chrono::milliseconds kLongestWithoutPump{20};
constexpr size_t kRecordsBetweenLooks = 64;
// How many records ahead of its reading Step 4 asks for a record's memory.
constexpr size_t kRecordsPrefetched = 8;
// How many reads of the MFT a compact image's buffers hold at once (the disk
// fills some while the scan surveys another), and their size: smaller than
// a whole image's reads, since the buffers are memory the scan takes.
constexpr size_t kMftReadBuffers = 4;
constexpr uint64_t kCompactMftReadBytes = 2u << 20;
}  // namespace

// The MFT's clusters, read once, in the order they lie on the disk, in large
// reads, each to its place in the image: the image is the MFT as a file,
// record n at n times the record size. The reads run on a thread of their
// own; meanwhile this thread surveys each record as soon as the image holds
// it and every record before it, and reads the deleted files' records listed
// so far for Step 4 (early, when given).
//
// When deleted files alone are listed and the disk order of the MFT's pieces
// is their order in the file (an MFT in one piece, or grown towards the end
// of the disk), the image is compact: the reads land in a few buffers used
// in turn, and the survey keeps the records the results need as it passes.
void DeletedFileScan::ReadMft(const MftLocation& location, ScanSession& session, MftSurvey& survey,
                              EarlyFileReadings* early) {
    BeginStep(ScanStep::ReadMft);
    const PartitionGeometry& g = reader_.Geometry();
    const uint32_t recordSize = g.BytesPerRecord;
    MftImage& image = session.Image;
    image.clear();
    struct Stretch {
        int64_t lcn;
        uint64_t imageOffset, bytes;
    };
    std::vector<Stretch> stretches;
    // The image's pieces in image order: a read (by its number), or bytes
    // with nothing to read (sparse runs; what the runs do not reach), zeroed.
    struct Piece {
        uint64_t imageOffset, bytes;
        size_t read;
    };
    constexpr size_t kNothingToRead = SIZE_MAX;
    std::vector<Piece> pieces;
    uint64_t vcn = 0, described = 0;
    for (const DataRun& run : location.Runs) {
        const uint64_t offset = g.ClustersToBytes(vcn);
        vcn += run.Length;
        if (offset >= location.Bytes) break;
        const uint64_t bytes = std::min(g.ClustersToBytes(run.Length), location.Bytes - offset);
        if (run.Sparse) pieces.push_back(Piece{offset, bytes, kNothingToRead});
        else stretches.push_back(Stretch{run.Lcn, offset, bytes});
        described = offset + bytes;
    }
    if (described < location.Bytes) pieces.push_back(Piece{described, location.Bytes - described, kNothingToRead});

    auto byLcn = [](const Stretch& a, const Stretch& b) { return a.lcn < b.lcn; };
    const bool recordsWithinStretches = std::all_of(stretches.begin(), stretches.end(), [&](const Stretch& s) {
        return s.imageOffset % recordSize == 0 && s.bytes % recordSize == 0;
    });
    const bool compact =
        early && recordSize != 0 && recordsWithinStretches && std::is_sorted(stretches.begin(), stretches.end(), byLcn);
    std::sort(stretches.begin(), stretches.end(), byLcn);

    // The reads, in the order they are asked for. A skip or a stop before the
    // first read leaves the whole image zero.
    struct PlannedRead {
        uint64_t volumeByte, imageOffset, bytes;
    };
    std::vector<PlannedRead> planned;
    std::vector<uint64_t> bytesAfterRead;  // bytes read when read n is done
    if (Pump())
        for (const Stretch& s : stretches)
            for (uint64_t at = 0; at < s.bytes;) {
                const uint64_t take = std::min<uint64_t>(compact ? kCompactMftReadBytes : kMftReadBytes, s.bytes - at);
                const uint64_t volumeByte = g.ClustersToBytes(static_cast<uint64_t>(s.lcn)) + at;
                pieces.push_back(Piece{s.imageOffset + at, take, planned.size()});
                planned.push_back(PlannedRead{volumeByte, s.imageOffset + at, take});
                bytesAfterRead.push_back((bytesAfterRead.empty() ? 0 : bytesAfterRead.back()) + take);
                at += take;
            }
    else
        for (const Stretch& s : stretches) pieces.push_back(Piece{s.imageOffset, s.bytes, kNothingToRead});
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.imageOffset < b.imageOffset; });

    // The buffers a compact image's reads land in, read i in buffer i modulo
    // their count.
    platform::ImageBytes buffers;
    uint64_t bufferBytes = 0;
    for (const PlannedRead& r : planned) bufferBytes = std::max(bufferBytes, r.bytes);
    try {
        if (compact) buffers.resize(static_cast<size_t>(std::min(kMftReadBuffers, planned.size()) * bufferBytes));
        if (compact) image.StartCompact(location.Bytes + recordSize, recordSize);
        else image.WholeBytes().resize(static_cast<size_t>(location.Bytes + recordSize));  // filled below
    } catch (const std::exception&) {  // bad_alloc, length_error
        image.clear();
        return;
    }
    auto bufferOf = [&](size_t read) { return buffers.data() + (read % kMftReadBuffers) * bufferBytes; };
    if (!compact) {
        for (const Piece& piece : pieces)
            if (piece.read == kNothingToRead) std::memset(image.data() + piece.imageOffset, 0, piece.bytes);
        std::memset(image.data() + location.Bytes, 0, recordSize);
    }

    // However the reads end (a stop, a skip, an exception), no loan outlives
    // the buffers, and the reads end before either.
    struct LoansEnd {
        MftImage& image;
        ~LoansEnd() { image.EndAllLoans(); }
    } loansEnd{image};
    BackgroundReads reads(reader_);
    size_t asked = 0, done = 0, surveyed = 0;  // reads asked for, done, surveyed (and given back)
    // A whole image takes every read at once; a compact one as many as its
    // buffers hold beside the reads not yet surveyed. A failed read leaves zeros.
    auto askMore = [&] {
        for (; asked < planned.size() && (!compact || asked < surveyed + kMftReadBuffers); ++asked)
            reads.Ask(planned[asked].volumeByte, compact ? bufferOf(asked) : image.data() + planned[asked].imageOffset,
                      static_cast<size_t>(planned[asked].bytes));
    };
    auto takeDone = [&](size_t nowDone) {
        for (; compact && done < nowDone; ++done)
            image.Lend(planned[done].imageOffset, bufferOf(done), planned[done].bytes);
        done = nowDone;
    };
    // Reads end in the order they were asked for: read n is done when n reads are.
    size_t ready = 0;  // pieces in image order that are whole
    auto surveyWhatIsWhole = [&] {
        while (ready < pieces.size() && (pieces[ready].read == kNothingToRead || pieces[ready].read < done)) ++ready;
        survey.TakeUpTo(ready < pieces.size() ? pieces[ready].imageOffset : location.Bytes);
        for (; compact && surveyed < done && planned[surveyed].imageOffset + planned[surveyed].bytes <= survey.Next();
             ++surveyed)
            image.EndLoan(planned[surveyed].imageOffset);
    };
    askMore();
    while (done < planned.size()) {
        if (!Pump()) break;
        // While no further read is done, the files' records listed so far
        // are read for Step 4, a few at a time.
        const auto lookAgain = std::chrono::steady_clock::now() + kLongestWithoutPump;
        while (early && reads.WaitForMore(done, std::chrono::milliseconds(0)) == done &&
               std::chrono::steady_clock::now() < lookAgain && early->ReadSome(kRecordsBetweenLooks)) {
        }
        const auto left = lookAgain - std::chrono::steady_clock::now();
        takeDone(reads.WaitForMore(done, std::max(std::chrono::milliseconds(0),
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(left))));
        if (done > 0) ShowPercent(static_cast<int64_t>(bytesAfterRead[done - 1]), static_cast<int64_t>(location.Bytes));
        surveyWhatIsWhole();
        askMore();
        PlanBitmapEarly(session, survey);
    }
    takeDone(reads.Cancel());
    // What is not read stays zero: no record there.
    for (Piece& piece : pieces)
        if (piece.read != kNothingToRead && piece.read >= done) {
            if (!compact) std::memset(image.data() + piece.imageOffset, 0, piece.bytes);
            piece.read = kNothingToRead;
        }
    surveyWhatIsWhole();
}

// What the cluster bitmap's record says, and the memory for the bitmap, as
// soon as the record is surveyed: the bitmap is read after the MFT, and its
// memory is made ready while the disk is busy. Only from a record that holds
// all its attributes: an attribute list may name extension records the
// survey has not reached yet.
void DeletedFileScan::PlanBitmapEarly(ScanSession& session, const MftSurvey& survey) {
    if (bitmapPlanTried_) return;
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    const std::optional<uint64_t> position =
        session.Index.PositionOf(kBitmapRecord, session.Image.size(), recordSize);
    if (!position || survey.Next() <= *position) return;
    bitmapPlanTried_ = true;
    const unsigned char* record = session.Image.RecordBytes(*position);
    if (record && AttributeListOffset(record, recordSize) == 0)
        bitmapPlan_ = PlanClusterBitmap(session.Records(), nullptr, session.ScannedPartition.Geometry);
}

// Probing reads the MFT without knowing the volume's sizes: its records tell
// them. Each record header holds the record size; record 0, the MFT's own,
// holds the cluster where the MFT begins, and the image shows the byte where
// it begins: their ratio is the cluster size.
void DeletedFileScan::TakeSizesFromImage(ScanSession& session) {
    PartitionGeometry& g = session.ScannedPartition.Geometry;
    const size_t end = session.Image.size();
    for (size_t p = 0; p + 0x20 <= end; p += 512)
        if (HasFileSignature(session.Image.data() + p)) {
            const uint32_t allocated = ReadU32(session.Image.data() + p + 0x1C);
            if (allocated >= 512 && allocated <= (64u << 10) && (allocated & (allocated - 1)) == 0)
                g.BytesPerRecord = allocated;
            break;
        }
    const uint32_t recordSize = g.BytesPerRecord;
    uint64_t chunkImageStart = 0;
    for (const MftChunk& chunk : session.Chunks) {
        const uint64_t chunkBytes = reader_.Geometry().ClustersToBytes(chunk.Length);
        for (uint64_t p = chunkImageStart; p + 2 * recordSize <= end && p < chunkImageStart + chunkBytes; p += recordSize) {
            unsigned char* record = session.Image.data() + p;
            if (!HasFileSignature(record) || RecordNumber(record) != 0 || BaseRecordReference(record) != 0) continue;
            std::vector<unsigned char> copy(record, record + recordSize);
            ApplyFixups(copy.data(), recordSize);
            AttributeSpots spots;
            WalkAttributes(copy.data(), recordSize, spots, [] { return true; });
            std::optional<NonResidentFields> data =
                spots.Data ? NonResidentAt(copy.data(), recordSize, spots.Data) : std::nullopt;
            if (!data || data->FirstVcn != 0) continue;
            const RunList runs = DecodeRunList(copy.data(), data->RunsOffset, recordSize, [] {});
            if (runs.empty() || runs[0].Sparse || runs[0].Lcn <= 0) continue;
            const uint64_t partitionByte = reader_.Geometry().ClustersToBytes(static_cast<uint64_t>(chunk.Start)) +
                                           (p - chunkImageStart);
            const uint64_t lcn = static_cast<uint64_t>(runs[0].Lcn);
            const uint64_t cluster = partitionByte / lcn;
            if (partitionByte % lcn == 0 && cluster >= g.BytesPerSector && cluster <= (2u << 20) &&
                (cluster & (cluster - 1)) == 0 && cluster % g.BytesPerSector == 0) {
                g.BytesPerCluster = static_cast<uint32_t>(cluster);
                return;
            }
        }
        chunkImageStart += chunkBytes;
    }
}

// The records the reads of Step 2 did not survey (all of them when the MFT
// was pieced together from probes), then the folders among them. A skip
// leaves the remaining folders out, not the survey that the files' readings
// need.
void DeletedFileScan::FindFolders(ScanSession& session, MftSurvey& survey, FolderTable& folders) {
    BeginStep(ScanStep::FindFolders);
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    const uint64_t end = session.Image.size() - recordSize;
    while (survey.Next() + recordSize <= end) {
        if (Pump()) ShowPercent(static_cast<int64_t>(survey.Next()), static_cast<int64_t>(end));
        survey.TakeNext();
    }
    const MftRecords records = session.Records();
    auto attributeStep = [this] { return AttributeStep(); };
    for (uint64_t p : survey.FolderRecords()) {
        if (!Pump()) return;
        ShowPercent(static_cast<int64_t>(p), static_cast<int64_t>(end));
        if (auto folder = ReadFolderRecord(records, volume_, p, attributeStep)) folders.Add(std::move(*folder));
    }
}

void DeletedFileScan::FindFiles(ScanSession& session, const MftSurvey& survey, const FolderTable& folders,
                                const ScanOptions& options, const platform::NameFilter& filter,
                                ScanOutcome& outcome, EarlyFileReadings* early) {
    BeginStep(ScanStep::FindFiles);
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    const MftRecords records = session.Records();
    const int64_t end = static_cast<int64_t>(session.Image.size()) - recordSize;
    FileFolders fileFolders(folders, session.Results);
    auto attributeStep = [this] { return AttributeStep(); };
    const std::function<bool()> pathStep = [this] { return Pump(); };
    // Every record when all files are shown; else the deleted ones the survey found.
    const bool showAllFiles = options.ShowAllFiles;
    const std::vector<uint64_t>& unused = survey.UnusedFileRecords();
    const size_t count = showAllFiles ? static_cast<size_t>(end / recordSize) : unused.size();
    auto positionOf = [&](size_t i) { return showAllFiles ? i * recordSize : unused[i]; };
    session.Results.Reserve(count);
    auto addShare = [&](uint64_t p, PartitionReader* volume, FileRecordReading& reading) {
        if (reading.file && reading.file->Deleted)
            reading.file->RecoverablePercent = RecoverableShare(records, p, volume);
    };
    // A helper thread reads the records ahead of this one (or takes the
    // readings of Step 2) and tells how much of each deleted file can be
    // recovered. It reads nothing from the disk: a record with an attribute
    // list (which may lie outside the record) is left to this thread.
    const size_t readEarly = early ? early->Count() : 0;
    platform::WorkAhead<RecordReadingAhead> ahead(count, [&](size_t i, RecordReadingAhead& out) {
        const uint64_t p = positionOf(i);
        if (i + kRecordsPrefetched < count)
            if (const unsigned char* later = session.Image.RecordBytes(positionOf(i + kRecordsPrefetched)))
                PrefetchRecord(later, recordSize);
        out = i < readEarly ? early->Take(i) : ReadListedRecord(records, p, showAllFiles, filter);
        if (!out.leftToCaller) addShare(p, nullptr, out.reading);
    });
    for (size_t i = 0; i < count; ++i) {
        const uint64_t p = positionOf(i);
        if (!Pump()) return;
        ShowPercent(static_cast<int64_t>(p), end);
        RecordReadingAhead& taken = ahead.Take(i);
        FileRecordReading& reading = taken.reading;
        if (taken.leftToCaller) {
            reading = ReadFileRecord(records, volume_, p, showAllFiles, filter, attributeStep);
            addShare(p, volume_, reading);
        }
        if (!reading.counted) continue;
        if (++outcome.FoundCount % 100 == 0) events_.FilesExamined(outcome.FoundCount);
        if (!reading.file) continue;
        const std::optional<size_t> folder =
            fileFolders.FolderOf(reading.file->Name, reading.parentReference, reading.nameLost, pathStep);
        if (!folder) return;
        session.Results.Add(*folder, std::move(*reading.file));
    }
}

int DeletedFileScan::RecoverableShare(const MftRecords& records, uint64_t position, PartitionReader* volume) const {
    if (!bitmap_) return kUnknownRecoverable;
    FileData data;
    if (!DecodeFileData(records, position, volume, data, nullptr)) return kUnknownRecoverable;
    return RecoverablePercent(*bitmap_, data);
}

}  // namespace vantrel
