#include "partitions/lost_volume_search.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <set>
#include <tuple>

#include "format/ntfs_boot_sector.h"
#include "format/mft_record.h"

namespace vantrel {
namespace {

constexpr uint64_t kPlacesBetweenReports = 4096;
// After a volume found, the places looked at just past its end.
constexpr uint64_t kPastEndBytes = 16u << 20;

class Search {
public:
    Search(SectorAccess& disks, int drive, uint64_t diskSectors, const std::vector<PartitionEntry>& listed,
           const SearchProgress& progress, uint64_t totalPlaces)
        : disks_(disks), drive_(drive), driveText_(std::to_string(drive)), sectorBytes_(disks.SectorSize(driveText_)),
          diskSectors_(diskSectors), progress_(progress), total_(totalPlaces), sector_(std::max<uint32_t>(sectorBytes_, 512)) {
        for (const PartitionEntry& p : listed)
            if (p.Drive == drive) listedStarts_.insert(p.StartSector);
    }

    uint64_t SectorsPerMiB() const { return std::max<uint64_t>((1u << 20) / sectorBytes_, 1); }

    // The places in [from, to): 1 MiB boundaries and cylinder starts as
    // starts, the sectors before them as ends. False when stopped.
    bool LookBetween(uint64_t from, uint64_t to) {
        to = std::min(to, diskSectors_);
        const uint64_t mib = SectorsPerMiB();
        for (uint64_t b = (from + mib - 1) / mib * mib; b < to + 1; b += mib) {
            if (b > 0 && b - 1 >= from && !LookAt(b - 1, false, true)) return false;
            if (b < to && !LookAt(b, true, false)) return false;
        }
        const uint64_t firstCylinder = from <= 63 ? 0 : (from - 63 + kCylinderSectors - 1) / kCylinderSectors;
        for (uint64_t k = firstCylinder; 63 + k * kCylinderSectors < to + 1; ++k) {
            const uint64_t start = 63 + k * kCylinderSectors;
            if (!LookAt(start, start < to, false)) return false;
            const uint64_t end = (k + 1) * kCylinderSectors - 1;
            if (end >= from && end < to && !LookAt(end, false, true)) return false;
        }
        return true;
    }

    std::vector<PartitionEntry>& Found() { return found_; }
    void RememberPlaces() { rememberPlaces_ = true; }
    // A volume found before: its first sector, or its backup at its end.
    void LookAtVolume(uint64_t start, uint64_t sectors) {
        LookAt(start, true, false);
        if (sectors > 0 && (found_.empty() || found_.back().StartSector != start)) LookAt(start + sectors - 1, false, true);
    }

private:
    // Reads the sector once, as the first sector of a volume, the last, or both.
    bool LookAt(uint64_t sector, bool asStart, bool asEnd) {
        if ((!asStart && !asEnd) || sector >= diskSectors_) return true;
        // The quick search comes back to places it has seen; the whole one looks at each once but where a
        // cylinder meets a megabyte boundary, and what it finds there counts once.
        if (rememberPlaces_ && !looked_.insert(sector).second) return true;
        if (++done_ % kPlacesBetweenReports == 0 && progress_ && !progress_(done_, total_)) return false;
        if (!MayHoldData(sector)) return true;
        if (!disks_.ReadSectors(driveText_, sector, sector_.data(), sector_.size())) return true;
        const std::optional<NtfsBootSector> boot = ParseNtfsBootSector(sector_.data(), sector_.size());
        if (!boot || boot->VolumeBytes() % sectorBytes_ != 0) return true;
        const uint64_t volumeSectors = boot->VolumeBytes() / sectorBytes_;
        if (asStart) Consider(sector, volumeSectors, *boot, HasBootSectorMark());
        if (asEnd && sector >= volumeSectors) Consider(sector - volumeSectors, volumeSectors, *boot, false);
        return true;
    }

    bool HasBootSectorMark() const { return sector_[0] == 0xEB; }

    // False in a hole of a sparse image, which reads as zeros: no boot sector
    // lies there, and no read is spent on it.
    bool MayHoldData(uint64_t sector) {
        if (sector < queriedFrom_ || sector >= dataEnd_) {
            queriedFrom_ = sector;
            std::tie(dataBegin_, dataEnd_) = disks_.DataSectorsFrom(driveText_, sector);
            if (dataEnd_ <= sector) dataEnd_ = UINT64_MAX;  // nothing follows: all of it is a hole
        }
        return sector >= dataBegin_;
    }

    // A volume of volumeSectors from start (its backup boot sector just past
    // them), when its MFT lies where its boot sector says.
    void Consider(uint64_t start, uint64_t volumeSectors, const NtfsBootSector& boot, bool firstSectorGood) {
        if (listedStarts_.count(start) || !foundStarts_.insert(start).second) return;
        if (start + volumeSectors >= diskSectors_ + 1 || !MftWhereItSays(start, boot)) {
            foundStarts_.erase(start);
            return;
        }
        PartitionEntry entry;
        entry.Drive = drive_;
        entry.Type = kFoundVolumeType;
        entry.Table = "none";
        entry.StartSector = start;
        entry.Sectors = volumeSectors + 1;
        entry.BytesPerSector = sectorBytes_;
        entry.SizeGiB = entry.Sectors * sectorBytes_ >> 30;
        if (firstSectorGood && VolumeFitsPartition(boot, entry.Selection().Geometry)) entry.FirstSectorVolume = boot;
        found_.push_back(entry);
    }

    bool MftWhereItSays(uint64_t start, const NtfsBootSector& boot) {
        std::vector<unsigned char> record(std::max<uint32_t>(sectorBytes_, 512));
        PartitionGeometry volume;
        volume.BytesPerSector = sectorBytes_;
        volume.BytesPerCluster = boot.BytesPerCluster;
        for (uint64_t cluster : {boot.MftCluster, boot.MftMirrorCluster}) {
            const std::optional<uint64_t> byte =
                cluster <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                    ? volume.ClusterByte(static_cast<int64_t>(cluster))
                    : std::nullopt;
            if (!byte || *byte % sectorBytes_ != 0) continue;
            const uint64_t sector = start + *byte / sectorBytes_;
            if (sector >= diskSectors_ || !disks_.ReadSectors(driveText_, sector, record.data(), record.size())) continue;
            if (!HasFileSignature(record.data())) continue;
            const RecordHeader header = ReadRecordHeader(record.data());
            if (header.IsBase() && header.Number == 0 && header.InUse()) return true;
        }
        return false;
    }

    SectorAccess& disks_;
    const int drive_;
    const std::string driveText_;
    const uint32_t sectorBytes_;
    const uint64_t diskSectors_;
    const SearchProgress& progress_;
    const uint64_t total_;
    std::vector<unsigned char> sector_;
    std::set<uint64_t> listedStarts_, foundStarts_, looked_;
    std::vector<PartitionEntry> found_;
    uint64_t done_ = 0;
    bool rememberPlaces_ = false;
    // What the drive said of the sectors from queriedFrom_ on: a hole up to dataBegin_, data up to dataEnd_.
    uint64_t queriedFrom_ = UINT64_MAX, dataBegin_ = 0, dataEnd_ = 0;
};

}  // namespace

std::vector<PartitionEntry> SearchLostVolumes(SectorAccess& disks, int drive, SearchReach reach,
                                              const std::vector<PartitionEntry>& listed,
                                              const SearchProgress& progress) {
    const std::string driveText = std::to_string(drive);
    const std::optional<uint64_t> sectors = disks.SectorCount(driveText);
    if (!sectors || *sectors == 0) return {};
    const uint32_t sectorBytes = disks.SectorSize(driveText);
    const uint64_t mib = std::max<uint64_t>((1u << 20) / sectorBytes, 1);
    const uint64_t places = 2 * (*sectors / mib + *sectors / kCylinderSectors) + 4;
    Search search(disks, drive, *sectors, listed, progress, reach == SearchReach::WholeDisk ? places : 0);
    if (reach == SearchReach::WholeDisk) {
        search.LookBetween(0, *sectors);
    } else {
        // The first megabytes, then just past each volume found: volumes follow one another.
        search.RememberPlaces();
        std::deque<std::pair<uint64_t, uint64_t>> ranges{{0, kQuickSearchBytes / sectorBytes}};
        size_t followed = 0;
        while (!ranges.empty()) {
            const auto [from, to] = ranges.front();
            ranges.pop_front();
            if (!search.LookBetween(from, to)) break;
            for (; followed < search.Found().size(); ++followed) {
                const PartitionEntry& v = search.Found()[followed];
                const uint64_t past = v.StartSector + v.Sectors;
                ranges.emplace_back(past, past + kPastEndBytes / sectorBytes);
            }
        }
    }
    std::vector<PartitionEntry> found = std::move(search.Found());
    std::sort(found.begin(), found.end(),
              [](const PartitionEntry& a, const PartitionEntry& b) { return a.StartSector < b.StartSector; });
    return found;
}

std::vector<PartitionEntry> RecheckLostVolumes(SectorAccess& disks, int drive, const std::vector<PartitionEntry>& listed,
                                               const std::vector<std::pair<uint64_t, uint64_t>>& volumes) {
    const std::string driveText = std::to_string(drive);
    const std::optional<uint64_t> sectors = disks.SectorCount(driveText);
    if (!sectors || *sectors == 0) return {};
    const SearchProgress none;
    Search search(disks, drive, *sectors, listed, none, 0);
    search.RememberPlaces();
    for (const auto& volume : volumes) {
        const uint64_t start = volume.first, count = volume.second;
        const size_t before = search.Found().size();
        search.LookAtVolume(start, count);
        // Only the volume remembered, not another that begins or ends at its places.
        auto& found = search.Found();
        found.erase(std::remove_if(found.begin() + static_cast<long>(before), found.end(),
                                   [&](const PartitionEntry& e) { return e.StartSector != start || e.Sectors != count; }),
                    found.end());
    }
    return std::move(search.Found());
}

void AddLostVolumes(SectorAccess& disks, DriveSurvey& survey, bool wholeDisks, const SearchProgress& progress) {
    // The tables' partitions keep their numbers: the volumes found come after all of them.
    std::vector<PartitionEntry> all = survey.Partitions;
    for (int drive : disks.Drives().Numbers()) {
        const bool withoutTable =
            std::find(survey.WithoutTable.begin(), survey.WithoutTable.end(), drive) != survey.WithoutTable.end();
        if (!wholeDisks && !withoutTable) continue;
        const bool unreadable = std::any_of(survey.Unreadable.begin(), survey.Unreadable.end(),
                                            [drive](const UnreadableDrive& u) { return u.Drive == drive; });
        if (unreadable) continue;
        std::vector<PartitionEntry> found = SearchLostVolumes(
            disks, drive, wholeDisks ? SearchReach::WholeDisk : SearchReach::Quick, survey.Partitions, progress);
        all.insert(all.end(), found.begin(), found.end());
    }
    survey.Partitions = std::move(all);
}

}  // namespace vantrel
