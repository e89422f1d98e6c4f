#include "scan/earlier_file_systems.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "scan/earlier_mft_groups.h"
#include "scan/file_listing.h"
#include "scan/former_cluster_size.h"
#include "format/mft_record.h"
#include "format/mft_record_search.h"
#include "scan/mft_survey.h"

namespace vantrel {
namespace {

// Large reads keep the disk at its sequential speed.
constexpr size_t kReadBytes = 8u << 20;

bool InsideAny(const std::vector<ByteRange>& ranges, uint64_t begin, uint64_t end) {
    for (const ByteRange& r : ranges)
        if (begin >= r.Begin && end <= r.End) return true;
    return false;
}

// Reads the partition from start to end, handing each block to the search; a
// record that a block's end cuts is searched again with the next block's
// bytes joined to it. Holes of a sparse image are passed over. A block that
// cannot be read is passed over too. Records inside currentMft are the scan's
// already and are not kept. False when a skip or stop ended it.
bool SearchWholePartition(PartitionReader& reader, SectorAccess& disks, uint32_t recordSize,
                          const std::vector<ByteRange>& currentMft, FoundRecords& found, ScanPacer& pacer) {
    const PartitionGeometry& geometry = reader.Geometry();
    const uint64_t total = geometry.ByteSize();
    const uint32_t sector = geometry.BytesPerSector;
    const size_t carry = recordSize - 512;  // a record starting this close to a block's end runs past it
    std::vector<unsigned char> buffer(carry + static_cast<size_t>(std::min<uint64_t>(kReadBytes, total)));
    uint64_t offset = 0, carried = 0;  // carried: bytes of the block before, kept in front of the next
    uint64_t dataEnd = 0;
    while (offset < total) {
        if (!pacer.Pump()) return false;
        if (offset >= dataEnd) {  // where the drive's data goes on, for a sparse image
            const auto [first, end] = disks.DataSectorsFrom(reader.Partition().Drive, geometry.DriveSectorOf(offset));
            if (first == UINT64_MAX) break;
            const uint64_t firstByte = first > geometry.FirstSector ? (first - geometry.FirstSector) * sector : 0;
            if (firstByte > offset) {
                offset = std::min(total, firstByte - firstByte % sector);
                carried = 0;
                continue;
            }
            dataEnd = end == UINT64_MAX || end <= geometry.FirstSector ? UINT64_MAX : (end - geometry.FirstSector) * sector;
        }
        const size_t bytes = static_cast<size_t>(std::min<uint64_t>(kReadBytes, total - offset));
        unsigned char* block = buffer.data() + carry;
        if (!reader.ReadBytes(offset, block, bytes)) {
            carried = 0;
        } else {
            FoundRecords inBlock;
            FindRecordsIn(block - carried, bytes + carried, offset - carried, recordSize, inBlock);
            for (size_t i = 0; i < inBlock.Records.size(); ++i) {
                const FoundRecord& r = inBlock.Records[i];
                if (InsideAny(currentMft, r.Offset, r.Offset + recordSize)) continue;
                found.Records.push_back(r);
            }
            carried = std::min<uint64_t>(carry, bytes);
            std::memmove(buffer.data() + carry - carried, block + bytes - carried, carried);
        }
        offset += bytes;
        pacer.Events().PartitionBytesRead(offset, total);
        pacer.ShowPercent(static_cast<int64_t>(offset >> 20), static_cast<int64_t>(total >> 20));
    }
    return true;
}

// Records [first, end) of the group read again from the partition into
// buffer, one after the other. Records that lie one after the other are read
// together; a record that cannot be read stays zeros (no signature: no
// record).
void ReadGroupRecords(PartitionReader& reader, const std::vector<uint64_t>& offsets, size_t first, size_t end,
                      uint32_t recordSize, unsigned char* buffer) {
    auto into = [&](size_t k) { return buffer + (k - first) * recordSize; };
    size_t from = first;
    while (from < end) {
        size_t to = from + 1;
        while (to < end && offsets[to] == offsets[to - 1] + recordSize) ++to;
        if (!reader.ReadAnyBytes(offsets[from], into(from), (to - from) * recordSize))
            for (size_t k = from; k < to; ++k)  // one at a time, so that one bad record costs only itself
                if (!reader.ReadAnyBytes(offsets[k], into(k), recordSize)) std::memset(into(k), 0, recordSize);
        from = to;
    }
}

// The group's records as an MFT image of their own, none of them held: each
// is read again (its fix-ups put back) when the listing, a restore or a
// preview asks for it. The image keeps their places, so that the memory of a
// partition full of stale records does not grow with the records' bytes.
MftImage LeftOnThePartition(std::shared_ptr<const std::vector<uint64_t>> offsets, uint32_t recordSize,
                            const PartitionReader& reader) {
    MftImage image;
    image.StartCompact((offsets->size() + 1) * uint64_t{recordSize}, recordSize);
    for (size_t k = 0; k < offsets->size(); ++k) image.LeaveOnDisk(k * uint64_t{recordSize});
    image.SetRecordSource([offsets = std::move(offsets), reader = PartitionReader(reader), recordSize](
                              uint64_t position, unsigned char* record) mutable {
        const uint64_t k = position / recordSize;
        if (k >= offsets->size() || !reader.ReadAnyBytes((*offsets)[k], record, recordSize) ||
            !HasRecordSignature(record))
            return false;
        ApplyFixups(record, recordSize);
        return true;
    });
    return image;
}

// The group's records pass once through a buffer of large reads: the index
// notes each record's number, the survey its kind.
void SurveyGroup(PartitionReader& reader, const std::vector<uint64_t>& offsets, uint32_t recordSize, MftImage& image,
                 MftRecordIndex& index, MftSurvey& survey) {
    const size_t perRead = std::max<size_t>(1, kReadBytes / recordSize);
    std::vector<unsigned char> buffer(std::min(perRead, offsets.size()) * size_t{recordSize});
    index.StartHeaders();
    for (size_t first = 0; first < offsets.size(); first += perRead) {
        const size_t end = std::min(offsets.size(), first + perRead);
        ReadGroupRecords(reader, offsets, first, end, recordSize, buffer.data());
        const uint64_t begin = first * uint64_t{recordSize};
        const uint64_t bytes = (end - first) * uint64_t{recordSize};
        image.Lend(begin, buffer.data(), bytes);
        index.AddHeaders(image, begin, begin + bytes, recordSize);
        survey.TakeUpTo(begin + bytes);
        image.EndLoan(begin);
    }
    index.EndHeaders();
}

}  // namespace

EarlierFileSystemsFound ListEarlierFileSystems(ScanSession& session, SectorAccess& disks,
                                               const std::vector<ByteRange>& currentMft, const ClusterBitmap* bitmap,
                                               const util::NameFilter& filter, ScanPacer& pacer,
                                               DeletedFileClaims* claims) {
    EarlierFileSystemsFound result;
    const SelectedPartition& partition = session.ScannedPartition;
    const uint32_t recordSize = partition.Geometry.BytesPerRecord;
    pacer.BeginStep(ScanStep::ReadWholePartition);
    FoundRecords outside;
    {
        PartitionReader reader(disks, partition);
        SearchWholePartition(reader, disks, recordSize, currentMft, outside, pacer);
    }
    if (!pacer.BetweenSteps()) return result;
    result.Records = outside.Records.size();

    PartitionReader current(disks, partition);
    const RecordReader readRecord = [&current, recordSize](uint64_t offset, unsigned char* record) {
        return current.ReadAnyBytes(offset, record, recordSize);
    };
    // Each group as its records' places on the partition, in the order of
    // their numbers; the records found are given back before any is listed.
    struct GroupPlaces {
        std::vector<uint64_t> Offsets;
        uint32_t ClusterBytes = 0;
    };
    std::vector<GroupPlaces> groups;
    for (const EarlierMftGroup& group :
         GroupEarlierRecords(outside, recordSize, partition.Geometry.BytesPerSector, readRecord)) {
        GroupPlaces& places = groups.emplace_back();
        places.ClusterBytes = group.ClusterBytes;
        places.Offsets.reserve(group.Records.size());
        for (size_t i : group.Records) places.Offsets.push_back(outside.Records[i].Offset);
    }
    outside = FoundRecords{};
    for (GroupPlaces& group : groups) {
        if (pacer.Stopped()) break;
        // The former cluster size: as record 0 told it, else as $Boot or the folders' index blocks tell it,
        // else the current volume's.
        std::vector<uint64_t> offsets = std::move(group.Offsets);
        uint32_t clusterBytes = group.ClusterBytes;
        if (clusterBytes == 0)
            clusterBytes = FormerClusterSize(offsets, recordSize, current).value_or(partition.Geometry.BytesPerCluster);
        // The group's records as an MFT image of their own, indexed by the numbers in their headers.
        auto earlier = std::make_unique<EarlierMft>();
        earlier->Partition = partition;
        earlier->Partition.Geometry.BytesPerCluster = clusterBytes;
        earlier->Partition.FirstSectorVolume.reset();
        PartitionReader reader(disks, earlier->Partition);
        auto placesOnDisk = std::make_shared<const std::vector<uint64_t>>(std::move(offsets));

        // Listed as a scan lists the current MFT, into results of their own.
        ScanSession listed;
        listed.ScannedPartition = earlier->Partition;
        listed.Image = LeftOnThePartition(placesOnDisk, recordSize, reader);
        listed.Results.Start(partition.Drive, session.Results.Folding());
        MftSurvey survey(listed.Image, recordSize, listed.Index, true, SurveyKeeps::Nothing);
        SurveyGroup(current, *placesOnDisk, recordSize, listed.Image, listed.Index, survey);
        // The current bitmap, counted in the former clusters when their size differs.
        std::optional<ClusterBitmap> scaled;
        if (bitmap && clusterBytes != partition.Geometry.BytesPerCluster)
            scaled = bitmap->InClustersOf(partition.Geometry.BytesPerCluster, clusterBytes);
        FileListing listing(listed, &reader, scaled ? &*scaled : bitmap, pacer);
        listing.CountEveryFileDeleted();
        // Numbered as it will be when it holds files.
        const uint16_t source = static_cast<uint16_t>(session.Earlier.size() + 1);
        if (claims && bitmap) listing.CollectClaims(claims, source);
        FolderTable folders;
        listing.FindFolders(survey, folders);
        result.FilesExamined += listing.FindFiles(survey, folders, true, filter, nullptr);
        pacer.BetweenSteps();
        if (listed.Results.FileCount() == 0) continue;

        // Under its own top folder in the scan's results.
        std::string name(kEarlierFileSystemPathName);
        if (source > 1) name += " " + std::to_string(source);
        std::vector<size_t> placed(listed.Results.FolderCount(), ScanResults::kNoFolder);
        placed[ScanResults::kDriveFolder] = session.Results.FolderIn(
            ScanResults::kDriveFolder, FolderKey{FolderKind::EarlierFileSystem, source}, name);
        for (size_t f = 1; f < listed.Results.FolderCount(); ++f) {
            const FoundFolder& folder = listed.Results.Folder(f);
            placed[f] = session.Results.FolderIn(placed[folder.Parent], folder.Key, folder.Name);
        }
        for (size_t f = 0; f < listed.Results.FolderCount(); ++f)
            for (const FoundFile& file : listed.Results.Folder(f).Files) {
                FoundFile copy = file;
                copy.Source = source;
                session.Results.Add(placed[f], std::move(copy));
            }
        earlier->Image = std::move(listed.Image);
        earlier->Index = std::move(listed.Index);
        session.Earlier.push_back(std::move(earlier));
        ++result.FileSystems;
    }
    return result;
}

}  // namespace vantrel
