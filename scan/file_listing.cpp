/*
 * Runs the folder step and the file step of a scan over the record image. FindFolders finishes the
 * survey and fills the folder table; FindFiles comes after it, since it takes its record list from
 * that survey and its paths from that table. In FindFiles a helper thread decodes records ahead
 * while the calling thread places the files in the results in list order. RecoverableShare, called
 * from both threads, weighs a deleted file's clusters against the bitmap and may make a claim.
 */
#include "scan/file_listing.h"

#include "base/little_endian.h"
#include "scan/file_data.h"
#include "scan/file_folders.h"
#include "scan/record_reading.h"
#include "util/work_ahead.h"

namespace vantrel {
namespace {

// How many records ahead of its reading Step 4 asks for a record's memory.
constexpr size_t kRecordsPrefetched = 8;

}  // namespace

void FileListing::FindFolders(MftSurvey& survey, FolderTable& folders) {
    pacer_.BeginStep(ScanStep::FindFolders);
    const uint32_t recordSize = session_.ScannedPartition.Geometry.BytesPerRecord;
    const uint64_t end = session_.Image.size() - recordSize;
    while (survey.Next() + recordSize <= end) {
        if (pacer_.Pump()) pacer_.ShowPercent(static_cast<int64_t>(survey.Next()), static_cast<int64_t>(end));
        survey.TakeNext();
    }
    const MftRecords records = session_.Records();
    auto attributeStep = [this] { return pacer_.AttributeStep(); };
    for (uint64_t p : survey.FolderRecords()) {
        if (!pacer_.Pump()) return;
        pacer_.ShowPercent(static_cast<int64_t>(p), static_cast<int64_t>(end));
        // Holds the records read again from the disk during this pass and frees them when it goes
        // out of scope; without it they would gather in the image until that is cleared.
        const MftImage::RecordsInUse reading(session_.Image);
        if (auto folder = ReadFolderRecord(records, volume_, p, attributeStep)) folders.Add(std::move(*folder));
    }
}

int64_t FileListing::FindFiles(const MftSurvey& survey, const FolderTable& folders, bool showAllFiles,
                               const util::NameFilter& filter, EarlyFileReadings* early) {
    pacer_.BeginStep(ScanStep::FindFiles);
    int64_t examined = 0;
    const uint32_t recordSize = session_.ScannedPartition.Geometry.BytesPerRecord;
    const MftRecords records = session_.Records();
    const int64_t end = static_cast<int64_t>(session_.Image.size()) - recordSize;
    FileFolders fileFolders(folders, session_.Results);
    auto attributeStep = [this] { return pacer_.AttributeStep(); };
    const std::function<bool()> pathStep = [this] { return pacer_.Pump(); };
    // Every base record when all files are shown; else the deleted ones the survey found.
    const std::vector<uint64_t>& listed = survey.ListedFileRecords();
    const size_t count = listed.size();
    auto positionOf = [&](size_t i) { return listed[i]; };
    if (filter.MatchesEveryName()) session_.Results.Reserve(count);  // else the results grow as files pass
    if (claims_ && bitmap_) claims_->Reserve(survey.UnusedFileRecords().size());
    auto addShare = [&](uint64_t p, PartitionReader* volume, FileRecordReading& reading) {
        // Deleted is settled before the share is taken, so a file of a replaced file system gets a
        // share whatever its record said.
        if (reading.file && everyFileDeleted_) reading.file->Deleted = true;
        if (reading.file && reading.file->Deleted)
            reading.file->RecoverablePercent = RecoverableShare(records, p, volume, *reading.file, reading.claim);
    };
    // A helper thread reads the records ahead of this one (or takes the
    // readings of Step 2) and tells how much of each deleted file can be
    // recovered. It reads nothing from the disk: a record with an attribute
    // list (which may lie outside the record) is left to this thread.
    const size_t readEarly = early ? early->Count() : 0;
    util::WorkAhead<RecordReadingAhead> ahead(count, [&](size_t i, RecordReadingAhead& out) {
        const uint64_t p = positionOf(i);
        const MftImage::RecordsInUse reading(session_.Image);
        // The bound keeps the look-ahead inside the list: with 20 records, index 0 asks for index
        // 8 and the last to ask is index 11.
        if (i + kRecordsPrefetched < count)
            if (const unsigned char* later = session_.Image.HeldRecordBytes(positionOf(i + kRecordsPrefetched)))
                PrefetchRecord(later, recordSize);
        // Index i has to mean the same record in both sources, so the early readings must be the
        // first ones of this list, in its order.
        out = i < readEarly ? early->Take(i) : ReadListedRecord(records, p, showAllFiles, filter);
        if (!out.leftToCaller) addShare(p, nullptr, out.reading);
    });
    for (size_t i = 0; i < count; ++i) {
        const uint64_t p = positionOf(i);
        if (!pacer_.Pump()) return examined;
        pacer_.ShowPercent(static_cast<int64_t>(p), end);
        RecordReadingAhead& taken = ahead.Take(i);
        FileRecordReading& reading = taken.reading;
        if (taken.leftToCaller) {
            // Open readings are tracked per thread, so the helper's does not cover this one.
            const MftImage::RecordsInUse inUse(session_.Image);
            reading = ReadFileRecord(records, volume_, p, showAllFiles, filter, attributeStep);
            addShare(p, volume_, reading);
        }
        if (!reading.counted) continue;
        if (++examined % 100 == 0) pacer_.Events().FilesExamined(examined);
        if (!reading.file) continue;
        const std::optional<size_t> folder =
            fileFolders.FolderOf(reading.file->Name, reading.parentReference, reading.nameLost, pathStep);
        if (!folder) return examined;
        if (*folder == FileFolders::kNotListed) continue;
        // The claim is handed over only once the results have taken the file; a refused file
        // leaves no claim.
        if (session_.Results.Add(*folder, std::move(*reading.file)) && reading.claim)
            claims_->Add(source_, p, std::move(reading.claim));
    }
    return examined;
}

// Decodes where the file's data lies and counts how many of its clusters the bitmap shows free.
// Without a bitmap, or when the data cannot be decoded, the share is unknown.
int FileListing::RecoverableShare(const MftRecords& records, uint64_t position, PartitionReader* volume,
                                  const FoundFile& file, std::unique_ptr<DeletedFileClaim>& claim) const {
    if (!bitmap_) return kUnknownRecoverable;
    FileData data;
    if (!DecodeFileData(records, position, volume, data, nullptr)) return kUnknownRecoverable;
    if (!claims_ || !data.HasData || data.Resident) return RecoverablePercent(*bitmap_, data);
    // The free clusters, counted as RecoverablePercent counts what is kept,
    // and kept as the file's claim.
    auto made = std::make_unique<DeletedFileClaim>();
    // Missing clusters enter the total but not the free count: 10 missing and a run of 30 with 20
    // free make 20 of 40.
    uint64_t total = data.MissingClusters, freeClusters = 0;
    for (const DataRun& run : data.Runs) {
        if (run.Sparse) continue;
        total += run.Length;
        bitmap_->AppendFree(run.Lcn, run.Length, made->Free);
    }
    // No run holds clusters and none are missing, so there is nothing to lose unless records are
    // missing.
    if (total == 0) return data.MissingRecords ? 0 : 100;
    // Clusters to bytes of the partition, in place.
    const uint32_t clusterBytes = session_.ScannedPartition.Geometry.BytesPerCluster;
    for (auto& [begin, end] : made->Free) {
        // Counted before the conversion, while the bounds are still clusters: at 4096 bytes per
        // cluster, 10 to 15 adds 5 and becomes 40960 to 61440.
        freeClusters += end - begin;
        begin *= clusterBytes, end *= clusterBytes;
    }
    made->Record = records.NumberAt(position);
    made->ClusterBytes = clusterBytes;
    made->TotalClusters = total;
    made->LostClusters = total - std::min(freeClusters, total);
    made->Evidence.Changed = file.Times.MftModified;
    made->Evidence.Modified = file.Times.Modified;
    if (const unsigned char* record = records.Image.RecordBytes(position)) {
        made->Evidence.LogSequence = ReadU64(record + 0x08);
        AttributeSpots spots;
        WalkAttributes(record, records.RecordSize, spots, [] { return true; });
        if (spots.FileName != 0)
            if (const std::optional<NtfsTimes> named = FileNameTimesAt(record, records.RecordSize, spots.FileName)) {
                made->Evidence.NameChanged = named->MftModified;
                made->Evidence.NameModified = named->Modified;
            }
    }
    // With no free cluster the caller's claim stays as it was, and the share is still given.
    if (!made->Free.empty()) claim = std::move(made);
    return SharePercent(freeClusters, total);
}

}  // namespace vantrel
