/*
 * Works out which stretches of the source to copy first. TableAndBootAreas needs only the
 * partition list, MftAreas reads the drive, and FindInImage scans the image, which must hold the
 * MFT by then. Each turns places on a volume into positions in the image through InSource, with
 * AddRuns for cluster runs, and passes its result through JoinedAreas, which sorts it and cuts it
 * to the source's size.
 */
#include "imaging/imaging_areas.h"

#include <algorithm>
#include <charconv>

#include "base/joined_stretches.h"
#include "partitions/ntfs_volume.h"
#include "scan/cluster_bitmap.h"
#include "scan/deleted_file_scan.h"
#include "format/record_header.h"
#include "scan/file_data.h"
#include "scan/file_data_copy.h"
#include "scan/mft_location.h"

namespace vantrel {
namespace {

// Enough for every table at a drive's ends and for a volume's boot file:
// the GUID table and its entries take 34 sectors of 512 bytes or 6 of 4096.
constexpr uint64_t kTableBytes = 64 * 1024;
constexpr uint64_t kBootFileBytes = 8 * 1024;

// The partition's bytes as positions in the image, when the partition lies in the source.
std::optional<DriveStretch> InSource(const ImagingSource& source, const PartitionGeometry& g) {
    const uint64_t first = g.DriveByteOffset();
    // A partition that begins before the source is left out whole; one that runs past its end is
    // cut. For a source of 500 bytes at 1,000, a partition of 400 bytes at 1,200 gives position
    // 200 and length 300.
    if (first < source.Offset || first - source.Offset >= source.Bytes) return std::nullopt;
    return DriveStretch{first - source.Offset, std::min(g.ByteSize(), source.Bytes - (first - source.Offset))};
}

// The stretches of the image that an attribute's runs take on a volume.
void AddRuns(const RunList& runs, const PartitionGeometry& g, const DriveStretch& volume,
             std::vector<DriveStretch>& areas) {
    for (const DataRun& run : runs) {
        // A sparse run has no clusters on the volume, so there is nothing to copy for it.
        const std::optional<uint64_t> at = run.Sparse ? std::nullopt : g.ClusterByte(run.Lcn);
        if (!at || *at >= volume.Length) continue;
        // Compared in clusters, so that a damaged, huge run length cannot overflow when turned
        // into bytes. On a volume of 10,000 bytes with clusters of 4,096, a run of 3 clusters at
        // 4,096 has room for only 1 whole one and is cut to the 5,904 bytes left.
        const uint64_t bytes = run.Length > (volume.Length - *at) / g.BytesPerCluster ? volume.Length - *at
                                                                                       : g.ClustersToBytes(run.Length);
        areas.push_back(DriveStretch{volume.Offset + *at, bytes});
    }
}

// Rules out BitLocker entries only. Whether another entry really holds NTFS shows later, when
// OpenNtfsVolume does or does not find a boot sector.
bool IsNtfs(const PartitionEntry& entry) { return entry.Type != kBitLockerType; }

}  // namespace

std::vector<DriveStretch> JoinedAreas(std::vector<DriveStretch> areas, uint64_t limit) {
    JoinedStretches joined;
    for (const DriveStretch& area : areas) joined.Add(area.Offset, area.Length);
    std::vector<DriveStretch> out;
    for (const auto& [from, to] : joined.Within(0, limit)) out.push_back(DriveStretch{from, to - from});
    return out;
}

std::vector<DriveStretch> TableAndBootAreas(const ImagingSource& source) {
    std::vector<DriveStretch> areas;
    const uint64_t size = source.Bytes;
    // May reach past the end of a small source; JoinedAreas cuts it.
    areas.push_back(DriveStretch{0, kTableBytes});
    // The smaller of the two sizes keeps the start from wrapping below zero. A source of 1,000,000
    // bytes gives 934,464 to its end; one of 40,000 is taken whole.
    areas.push_back(DriveStretch{size - std::min(size, kTableBytes), std::min(size, kTableBytes)});
    for (const PartitionEntry& entry : source.Partitions) {
        const std::optional<DriveStretch> volume = InSource(source, entry.Selection().Geometry);
        if (!volume) continue;
        areas.push_back(DriveStretch{volume->Offset, std::min(volume->Length, kBootFileBytes)});
        const uint64_t last = std::min<uint64_t>(volume->Length, entry.BytesPerSector);
        areas.push_back(DriveStretch{volume->End() - last, last});  // the backup boot sector
        // The extended boot record that lists a logical partition lies in
        // the sectors before it; the gap in front holds nothing else.
        if (entry.Table != "GPT" && volume->Offset >= entry.BytesPerSector)
            areas.push_back(DriveStretch{volume->Offset - entry.BytesPerSector, entry.BytesPerSector});
    }
    return JoinedAreas(std::move(areas), size);
}

// Reads the drive itself, as the image holds no MFT yet. A volume that gives no boot sector is
// passed over, and one whose MFT cannot be located may still have its mirror added.
std::vector<DriveStretch> MftAreas(SectorAccess& disks, const ImagingSource& source) {
    std::vector<DriveStretch> areas;
    for (const PartitionEntry& entry : source.Partitions) {
        if (!IsNtfs(entry)) continue;
        const SelectedPartition partition = entry.Selection();
        const std::optional<DriveStretch> inImage = InSource(source, partition.Geometry);
        if (!inImage) continue;
        const NtfsVolume volume = OpenNtfsVolume(disks, partition);
        if (!volume.Boot) continue;
        const PartitionGeometry& g = volume.Geometry();
        PartitionReader reader(disks, volume.Partition);
        if (const std::optional<MftLocation> mft = LocateMft(reader, *volume.Boot)) AddRuns(mft->Runs, g, *inImage, areas);
        // The boot sector's cluster number is unsigned and ClusterByte is given a signed one, so
        // larger values are dropped before the cast. The mirror is taken as four records or one
        // cluster, whichever is more: 4,096 bytes for records of 1,024 and clusters of 4,096, but
        // 65,536 with clusters of that size.
        if (volume.Boot->MftMirrorCluster <= static_cast<uint64_t>(INT64_MAX))
            if (const std::optional<uint64_t> mirror = g.ClusterByte(static_cast<int64_t>(volume.Boot->MftMirrorCluster));
                mirror && *mirror < inImage->Length)
                areas.push_back(DriveStretch{inImage->Offset + *mirror,
                                             std::max<uint64_t>(4 * uint64_t{g.BytesPerRecord}, g.BytesPerCluster)});
    }
    return JoinedAreas(std::move(areas), source.Bytes);
}

namespace {

// A scan that stops when asked.
class QuietScan final : public ScanEvents {
public:
    // Keeps a reference to the function, which must outlive the scan. An empty function means that
    // the scan is never asked to stop.
    explicit QuietScan(const std::function<bool()>& keepGoing) : keepGoing_(keepGoing) {}
    void Poll() override {
        if (keepGoing_ && !keepGoing_()) Requests().Stop();
    }

private:
    const std::function<bool()>& keepGoing_;
};

}  // namespace

ImageFindings FindInImage(const std::string& imagePath, const ImagingSource& source,
                          const std::vector<DriveStretch>& unrescued, const std::function<bool()>& keepGoing,
                          const DeletedFileChoice& choose) {
    ImageFindings found;
    // The image stands in for the source under the source's own number, so
    // that the paths the scan lists are those a scan of the drive lists.
    platform::DriveMap map;
    // Stays 0 when no number can be read from the drive's text.
    int number = 0;
    std::from_chars(source.Drive.data(), source.Drive.data() + source.Drive.size(), number);
    map.Assign(number, imagePath);
    const std::string drive = std::to_string(number);
    SectorAccess image(std::move(map));
    image.SetSectorSize(drive, source.SectorBytes);
    // Without this, areas never written to the image could read as zeros and pass for the volume's
    // own data.
    for (const DriveStretch& s : unrescued) image.MarkUnreadable(drive, s.Offset, s.Length);
    QuietScan events(keepGoing);
    for (const PartitionEntry& entry : source.Partitions) {
        if (!IsNtfs(entry)) continue;
        const std::optional<DriveStretch> inImage = InSource(source, entry.Selection().Geometry);
        if (!inImage) continue;
        SelectedPartition partition = entry.Selection();
        partition.Drive = drive;
        // The partition's place is counted anew from the start of the image: one at byte 1,048,576
        // of a drive imaged whole begins at sector 2,048 with sectors of 512 bytes, but at 0 when
        // it was imaged alone.
        partition.Geometry.FirstSector = inImage->Offset / source.SectorBytes;
        partition.Geometry.SectorCount = inImage->Length / source.SectorBytes;
        partition.FirstSectorVolume.reset();
        const NtfsVolume volume = OpenNtfsVolume(image, partition);
        if (!volume.Boot) continue;
        ScanOptions options;
        options.ShowAllFiles = false;
        ScanSession session;
        const ScanOutcome outcome = DeletedFileScan(image, events).Run(volume, options, session);
        // What earlier volumes gave is still joined and returned, so the caller has to ask
        // keepGoing again to know that the findings may be partial.
        if (outcome.Stopped) break;
        if (outcome.Mft == MftFound::NotFound) continue;
        const PartitionGeometry& g = session.ScannedPartition.Geometry;
        PartitionReader reader(image, session.ScannedPartition);
        if (const std::optional<ClusterBitmapPlan> bitmap = PlanClusterBitmap(session.Records(), &reader, g))
            AddRuns(bitmap->Data.Runs, g, *inImage, found.ClusterBitmaps);
        auto addFile = [&](const FileData& data) {
            ++found.DeletedFileCount;
            AddRuns(data.Runs, g, *inImage, found.DeletedFiles);
        };
        if (choose) {
            for (const FoundFile* file : choose(session.Results)) {
                FileData data;
                // Resident data lies inside the file's MFT record and is copied with the MFT, so
                // such files add no clusters and are not counted.
                if (DecodeFoundFile(session, reader, *file, data, {}) && data.HasData && !data.Resident) addFile(data);
            }
            continue;
        }
        // Every deleted file's record in the image, listed or not (a name the
        // folder already holds is listed once, but both files' clusters count).
        const MftRecords mft = session.Records();
        // A cut-off record at the end is left out: in 2,500 bytes, records of 1,024 are read at 0
        // and 1,024 only.
        for (uint64_t position = 0; position + mft.RecordSize <= mft.Image.size(); position += mft.RecordSize) {
            events.Poll();
            if (events.Requests().StopAsked()) break;
            const unsigned char* record = mft.At(position);
            if (!record || !HasFileSignature(record)) continue;
            const RecordHeader header = ReadRecordHeader(record);
            // Only free base records go on, so a file spread over several records is counted once,
            // at its base.
            if (!header.IsFreeFile() || !header.IsBase()) continue;
            FileData data;
            if (DecodeFileData(mft, position, &reader, data, {}) && data.HasData && !data.Resident) addFile(data);
        }
    }
    // Deleted files may claim the same clusters; joined, these are counted once in the step's byte
    // total.
    found.ClusterBitmaps = JoinedAreas(std::move(found.ClusterBitmaps), source.Bytes);
    found.DeletedFiles = JoinedAreas(std::move(found.DeletedFiles), source.Bytes);
    return found;
}

}  // namespace vantrel
