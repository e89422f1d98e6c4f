#include "scan/deleted_file_scan.h"

#include <optional>

#include "scan/cluster_bitmap.h"
#include "scan/early_file_readings.h"
#include "scan/earlier_file_systems.h"
#include "scan/file_listing.h"
#include "scan/file_records.h"
#include "scan/mft_location.h"
#include "scan/mft_probe.h"
#include "scan/mft_reading.h"
#include "scan/mft_survey.h"
#include "scan/recycle_bin_names.h"
#include "scan/scan_pacer.h"
#include "scan/unclaimed_clusters.h"
#include "scan/volume_case_table.h"

namespace vantrel {
namespace {

// How many of the MFT's first records lie, whole or in part, on sectors the
// drive could not read (after the reads: the unreadable areas are final then).
uint64_t UnreadableRecords(const PartitionReader& reader, const RunList& runs, uint64_t records) {
    const PartitionGeometry& g = reader.Geometry();
    const uint64_t recordSize = g.BytesPerRecord, mftBytes = records * recordSize;
    uint64_t count = 0, vcn = 0, lastRecord = UINT64_MAX;
    for (const DataRun& run : runs) {
        const std::optional<uint64_t> at = run.Sparse ? std::nullopt : g.ClusterByte(run.Lcn);
        if (at && recordSize != 0)
            for (const PartitionStretch& s : reader.UnreadableWithin(*at, g.ClustersToBytes(run.Length))) {
                const uint64_t from = g.ClustersToBytes(vcn) + (s.Offset - *at);
                const uint64_t to = std::min(from + s.Length, mftBytes);
                for (uint64_t r = from / recordSize; r * recordSize < to; ++r)
                    if (r != lastRecord) ++count, lastRecord = r;
            }
        vcn += run.Length;
    }
    return count;
}


// What the cluster bitmap's record says, and the memory for the bitmap, as
// soon as the record is surveyed: the bitmap is read after the MFT, and its
// memory is made ready while the disk is busy. Only from a record that holds
// all its attributes: an attribute list may name extension records the
// survey has not reached yet.
class EarlyBitmapPlan {
public:
    void TryOnce(ScanSession& session, const MftSurvey& survey) {
        if (tried_) return;
        const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
        const std::optional<uint64_t> position =
            session.Index.PositionOf(kBitmapRecord, session.Image.size(), recordSize);
        if (!position || survey.Next() <= *position) return;
        tried_ = true;
        const unsigned char* record = session.Image.RecordBytes(*position);
        if (record && AttributeListOffset(record, recordSize) == 0)
            plan_ = PlanClusterBitmap(session.Records(), nullptr, session.ScannedPartition.Geometry);
    }
    // The bitmap, from the plan when there is one, else from its record now.
    std::optional<ClusterBitmap> Read(ScanSession& session, PartitionReader& reader) {
        return plan_ ? ReadClusterBitmap(std::move(*plan_), reader) : ReadClusterBitmap(session.Records(), reader);
    }

private:
    bool tried_ = false;
    std::optional<ClusterBitmapPlan> plan_;
};

// Where the current MFT's records lie on the partition: what Step 2 read.
std::vector<ByteRange> CurrentMftBytes(const std::optional<MftLocation>& location, const std::vector<MftChunk>& chunks,
                                       const PartitionGeometry& geometry) {
    std::vector<ByteRange> out;
    if (location) {
        uint64_t left = location->Bytes;
        for (const DataRun& run : location->Runs) {
            if (left == 0) break;
            const uint64_t bytes = std::min<uint64_t>(left, geometry.ClustersToBytes(run.Length));
            if (const std::optional<uint64_t> first = geometry.ClusterByte(run.Lcn); first && !run.Sparse)
                out.push_back(ByteRange{*first, *first + bytes});
            left -= bytes;
        }
    }
    for (const MftChunk& chunk : chunks)
        if (const std::optional<uint64_t> first = geometry.ClusterByte(chunk.Start))
            out.push_back(ByteRange{*first, *first + geometry.ClustersToBytes(chunk.Length)});
    return out;
}

}  // namespace

ScanOutcome DeletedFileScan::Run(const NtfsVolume& volume, const ScanOptions& options, ScanSession& session) {
    ScanOutcome outcome;
    session.Results.Clear();
    session.Earlier.clear();
    session.Unclaimed.clear();
    session.Free.clear();
    session.Carved.clear();
    const util::NameFilter filter = util::NameFilter::FromUserText(options.FileMask);
    if (!filter.Valid()) {
        outcome.MaskRejected = true;
        outcome.MaskError = filter.Error();
        return outcome;
    }
    ScanPacer pacer(events_);
    pacer.WatchUnreadable([this, drive = volume.Partition.Drive] { return disks_.UnreadableBytes(drive); });
    // What each listed deleted file claims; judged once every file is listed.
    DeletedFileClaims deletedClaims;
    session.ScannedPartition = volume.Partition;
    session.Results.Start(volume.Partition.Drive);
    PartitionReader reader(disks_, volume.Partition);
    events_.ScanStarted();
    auto endScan = [&]() {
        outcome.Contests = deletedClaims.Judge(session.Results);
        outcome.Stopped = pacer.Stopped();
        events_.ScanEnded();
        if (outcome.FoundCount == 0) session.Results.Clear();
        return outcome;
    };

    // Step 1: the MFT where the volume says it is; probing where the volume
    // cannot say. A skip or a stop leaves the MFT unfound.
    pacer.BeginStep(ScanStep::FindMft);
    std::optional<MftLocation> location;
    std::vector<MftChunk> chunks;
    bool stepGoesOn = pacer.Pump();
    if (stepGoesOn && volume.Boot) location = LocateMft(reader, *volume.Boot);
    stepGoesOn = stepGoesOn && pacer.Pump();
    if (!stepGoesOn) location.reset();
    else if (location) pacer.ShowPercent(1, 1);
    else chunks = ProbeForMft(reader, pacer);
    // The deep scan: after the steps, or in their place when no MFT was found.
    auto listEarlier = [&](const std::vector<ByteRange>& currentMft, const ClusterBitmap* bitmap,
                           const util::NameFilter& namesWanted) {
        if (!options.Deep || pacer.Stopped()) return;
        const EarlierFileSystemsFound earlier =
            ListEarlierFileSystems(session, disks_, currentMft, bitmap, namesWanted, pacer, &deletedClaims);
        outcome.FoundCount += earlier.FilesExamined;
        outcome.EarlierFileSystems = earlier.FileSystems;
    };
    if (!pacer.BetweenSteps() || (!location && chunks.empty())) {
        listEarlier({}, nullptr, filter);
        return endScan();
    }

    // Step 2: the records are surveyed while the MFT is read, when the
    // volume tells where it lies; else in Step 3, once the records tell
    // their size.
    pacer.BeginStep(ScanStep::ReadMft);
    std::optional<MftSurvey> survey;
    std::optional<EarlyFileReadings> early;
    ClusterClaims claims;  // of the current records in use: what the files of earlier file systems are judged by
    EarlyBitmapPlan bitmapPlan;
    if (location) {
        session.Index.UseRecordOrder();
        survey.emplace(session.Image, session.ScannedPartition.Geometry.BytesPerRecord, session.Index,
                       options.ShowAllFiles);
        if (options.Deep || options.UnclaimedTakesAllocated) survey->CollectClaims(&claims);
        early.emplace(*survey, session.Records(), filter);
        const MftReadPlan plan = PlanMftReads(*location, reader.Geometry(), early.has_value());
        ReadMft(plan, reader, session.Image, *survey, early ? &*early : nullptr, pacer,
                [&] { bitmapPlan.TryOnce(session, *survey); });
        outcome.Mft = location->FromMirror ? MftFound::ThroughMirror : MftFound::ThroughBootSector;
        outcome.MftComplete = !location->Incomplete;
    } else {
        ReadProbedChunks(reader, chunks, session.Image, pacer);
        // The volume as its records tell it, for every later read.
        session.ScannedPartition.Geometry = GeometryFromProbedImage(session.Image, chunks, reader.Geometry());
        reader = PartitionReader(disks_, session.ScannedPartition);
        session.Index.ReadHeaders(session.Image, session.ScannedPartition.Geometry.BytesPerRecord);
        survey.emplace(session.Image, session.ScannedPartition.Geometry.BytesPerRecord, session.Index,
                       options.ShowAllFiles);
        if (options.Deep || options.UnclaimedTakesAllocated) survey->CollectClaims(&claims);
        // Every record is surveyed (its fix-ups put back) before any is read.
        if (session.Image.size() > session.ScannedPartition.Geometry.BytesPerRecord)
            survey->TakeUpTo(session.Image.size() - session.ScannedPartition.Geometry.BytesPerRecord);
        outcome.Mft = MftFound::ByProbing;
    }
    const uint32_t recordSize = session.ScannedPartition.Geometry.BytesPerRecord;
    const std::optional<ClusterBitmap> bitmap = bitmapPlan.Read(session, reader);
    outcome.MftRecords = session.Image.size() > recordSize ? session.Image.size() / recordSize - 1 : 0;
    if (location) outcome.UnreadableMftRecords = UnreadableRecords(reader, location->Runs, outcome.MftRecords);
    events_.MftFound(MftReport{outcome.Mft, outcome.MftRecords, outcome.MftComplete, outcome.UnreadableMftRecords});
    if (!pacer.BetweenSteps() || session.Image.size() <= recordSize) return endScan();

    // Names compare as the volume compares them, by its own case table.
    const util::CaseFolding folding = ReadVolumeCaseTable(session, &reader).value_or(util::CaseFolding{});
    session.Results.Start(volume.Partition.Drive, folding);
    const util::NameFilter listingFilter = util::NameFilter::FromUserText(options.FileMask, folding);

    // Steps 3 and 4.
    FileListing listing(session, &reader, bitmap ? &*bitmap : nullptr, pacer);
    listing.CollectClaims(&deletedClaims, 0);
    FolderTable folders;
    listing.FindFolders(*survey, folders);
    if (!pacer.BetweenSteps()) return endScan();
    outcome.FoundCount =
        listing.FindFiles(*survey, folders, options.ShowAllFiles, listingFilter, early ? &*early : nullptr);
    ListRecycledUnderOriginalNames(session.Results, session.Records(), &reader);
    pacer.BetweenSteps();
    // A file of an earlier file system has lost a cluster when the current
    // volume both marks it in use and has a record that claims it: after a
    // quick format the new bitmap can keep bits no record stands behind. The
    // claims are trusted only when every record of the current MFT was read.
    std::optional<ClusterBitmap> claimedBitmap;
    const bool claimsTrusted = location && outcome.MftComplete && outcome.UnreadableMftRecords == 0;
    if (bitmap && (options.Deep || options.UnclaimedTakesAllocated) && claimsTrusted && !pacer.Stopped())
        claimedBitmap = claims.OnlyClaimed(*bitmap);
    listEarlier(CurrentMftBytes(location, chunks, volume.Partition.Geometry),
                claimedBitmap ? &*claimedBitmap : bitmap ? &*bitmap : nullptr, listingFilter);
    if (options.KeepUnclaimed && bitmap && !pacer.Stopped()) {
        // Clusters in use that no record claims are carved only when asked:
        // a deep scan judges earlier files by them, but they are not free.
        const bool takeAllocated = options.UnclaimedTakesAllocated && claimedBitmap;
        const ClusterBitmap& current = takeAllocated || (claimedBitmap && options.Deep) ? *claimedBitmap : *bitmap;
        session.Unclaimed = UnclaimedClusters(current, deletedClaims, session.ScannedPartition.Geometry.BytesPerCluster);
        current.AppendFree(0, current.ClusterCount(), session.Free);
        if (takeAllocated)
            outcome.AllocatedUnclaimedClusters = bitmap->CountInUse(0, bitmap->ClusterCount()) -
                                                 claimedBitmap->CountInUse(0, claimedBitmap->ClusterCount());
        outcome.AllocatedRefused = options.UnclaimedTakesAllocated && !takeAllocated;
    }
    return endScan();
}

ScanOutcome DeletedFileScan::ScanImage(const SelectedPartition& partition, const ScanOptions& options,
                                       ScanSession& session) {
    ScanOutcome outcome;
    const util::NameFilter filter = util::NameFilter::FromUserText(options.FileMask);
    if (!filter.Valid()) {
        outcome.MaskRejected = true;
        outcome.MaskError = filter.Error();
        return outcome;
    }
    ScanPacer pacer(events_);
    session.ScannedPartition = partition;
    session.Results.Start(partition.Drive);
    if (session.Image.size() > partition.Geometry.BytesPerRecord) {
        MftSurvey survey(session.Image, partition.Geometry.BytesPerRecord, session.Index, options.ShowAllFiles);
        FileListing listing(session, nullptr, nullptr, pacer);
        FolderTable folders;
        listing.FindFolders(survey, folders);
        events_.Requests().ClearSkip();
        if (!pacer.Stopped())
            outcome.FoundCount = listing.FindFiles(survey, folders, options.ShowAllFiles, filter, nullptr);
        ListRecycledUnderOriginalNames(session.Results, session.Records(), nullptr);
    }
    outcome.Stopped = pacer.Stopped();
    return outcome;
}

}  // namespace vantrel
