/*
 * Turns reads and writes by drive and sector number into byte-offset calls on devices opened from
 * the drive map. Reader opens a device once and keeps it, and records the reported sector size on
 * which SectorSize and ByteOffset build. ReadSectors first tries one plain read; if that fails, or
 * the range crosses bytes already marked unreadable, ReadAroundUnreadable takes over and adds the
 * sectors that fail to the drive's entry in unreadable_. Later reads consult that entry, so what a
 * read asks of the device depends on the reads before it.
 */
#include "disk/sector_access.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vantrel {

namespace {
constexpr uint32_t kDefaultSectorSize = 512;
}  // namespace

SectorAccess::SectorAccess(platform::DriveMap drives) : drives_(std::move(drives)) {}

// Every read asks for it: the system is asked once, when the drive is opened.
uint32_t SectorAccess::SectorSize(const std::string& drive) {
    // A size given through SetSectorSize wins over the reported one. Reader is called below only
    // to fill reportedSizes_; a drive that does not open, or reports 0, counts as 512.
    if (auto it = sectorSizes_.find(drive); it != sectorSizes_.end()) return it->second;
    Reader(drive);
    auto it = reportedSizes_.find(drive);
    return it != reportedSizes_.end() && it->second != 0 ? it->second : kDefaultSectorSize;
}

// The size must not be 0: ByteOffset, SectorCount and DataSectorsFrom divide by it.
void SectorAccess::SetSectorSize(const std::string& drive, uint32_t bytes) { sectorSizes_[drive] = bytes; }

bool SectorAccess::ReportsSectorSize(const std::string& drive) {
    if (!Reader(drive)) return false;
    // Reader fills this entry before it keeps a device, so the lookup finds one and inserts
    // nothing.
    return reportedSizes_[drive] != 0;
}

bool SectorAccess::CanRead(const std::string& drive) { return Reader(drive) != nullptr; }

std::optional<uint64_t> SectorAccess::ByteCount(const std::string& drive) {
    platform::BlockDevice* device = Reader(drive);
    return device ? device->ByteSize() : std::nullopt;
}

std::optional<uint64_t> SectorAccess::SectorCount(const std::string& drive) {
    platform::BlockDevice* device = Reader(drive);
    std::optional<uint64_t> bytes = device ? device->ByteSize() : std::nullopt;
    if (!bytes) return std::nullopt;
    // A partial sector at the end is not counted: 1300 bytes in sectors of 512 give 2.
    return *bytes / SectorSize(drive);
}

bool SectorAccess::IsImageContainer(const std::string& drive) const {
    const platform::DriveSource* source = drives_.Find(drive);
    return source && platform::IsImageContainer(*source);
}

bool SectorAccess::IsUnlockedVolume(const std::string& drive) const {
    const platform::DriveSource* source = drives_.Find(drive);
    return source && source->unlocked != nullptr;
}

int SectorAccess::AddImage(const std::string& path) {
    // Takes the lowest free number: with 0, 1 and 3 in use, the new drive becomes 2.
    int number = 0;
    while (drives_.Contains(number)) ++number;
    drives_.Assign(number, path);
    return number;
}

int SectorAccess::AddUnlocked(const std::string& description, std::shared_ptr<platform::UnlockedVolume> volume,
                              const std::string& lyingIn, uint64_t lyingAt) {
    int number = 0;
    while (drives_.Contains(number)) ++number;
    drives_.AssignUnlocked(number, description, std::move(volume), lyingIn, lyingAt);
    return number;
}

SectorAccess::Backing SectorAccess::BackingOf(const std::string& drive) const {
    const platform::DriveSource* source = drives_.Find(drive);
    if (!source) return {};
    // Asked before the path, because an unlocked volume's bytes are located by lyingIn and
    // lyingAt.
    if (source->unlocked) return Backing{source->lyingIn, source->lyingAt, false};
    if (source->path.empty()) return Backing{{}, 0, source->memory != nullptr};
    return Backing{source->path, 0, false};
}

std::string SectorAccess::DrivePath(const std::string& drive) const {
    const platform::DriveSource* source = drives_.Find(drive);
    return source ? source->path : std::string();
}

std::optional<uint64_t> SectorAccess::ByteOffset(const std::string& drive, uint64_t sector) {
    const uint64_t size = SectorSize(drive);
    // Tested by division before multiplying, since the product itself would wrap. With 512-byte
    // sectors, 2^55 is the first sector refused.
    if (sector > std::numeric_limits<uint64_t>::max() / size) return std::nullopt;
    return sector * size;
}

std::pair<uint64_t, uint64_t> SectorAccess::DataSectorsFrom(const std::string& drive, uint64_t sector) {
    platform::BlockDevice* device = Reader(drive);
    const std::optional<uint64_t> offset = ByteOffset(drive, sector);
    if (!device || !offset) return {sector, UINT64_MAX};
    const uint32_t size = SectorSize(drive);
    const platform::BlockDevice::DataStretch data = device->DataFrom(*offset);
    // An open end is passed on as it is below, because rounding UINT64_MAX up would wrap. With
    // 512-byte sectors, data in bytes [1000, 3000) gives {1, 6}: sector 1 holds byte 1000 and
    // sector 5 holds byte 2999.
    if (data.Begin == UINT64_MAX) return {UINT64_MAX, UINT64_MAX};
    // Whole sectors: the one that holds the first data byte, to the one past the last.
    return {data.Begin / size, data.End == UINT64_MAX ? UINT64_MAX : (data.End + size - 1) / size};
}

bool SectorAccess::ReadSectors(const std::string& drive, uint64_t sector, void* buffer, size_t count) {
    // Whatever the read does not deliver reads as zeros. Zeroing only that
    // part, after the read, leaves the same bytes as zeroing all first.
    auto* bytes = static_cast<unsigned char*>(buffer);
    platform::BlockDevice* device = Reader(drive);
    std::optional<uint64_t> offset = ByteOffset(drive, sector);
    if (!device || !offset) {
        std::memset(bytes, 0, count);
        return false;
    }
    const auto known = unreadable_.find(drive);
    // A range that touches a marked area skips the plain read, which would ask the device for
    // those bytes again.
    const bool crossesKnown = known != unreadable_.end() && !known->second.Within(*offset, count).empty();
    if (!crossesKnown) {
        size_t delivered = 0;
        if (device->ReadAt(*offset, buffer, count, &delivered)) {
            if (delivered < count) std::memset(bytes + delivered, 0, count - delivered);
            return true;
        }
    }
    // After a failed plain read crossesKnown is false, so the same range is not tried whole a
    // second time.
    return ReadAroundUnreadable(drive, *device, *offset, bytes, count, crossesKnown);
}

namespace {

// After a read fails, its sectors are read again this many at a time, and a
// piece that fails sector by sector.
constexpr uint64_t kPieceSectors = 64;

}  // namespace

// Reads the stretches between the marked areas, in pieces of 64 sectors where a whole read is not
// tried or fails. With 512-byte sectors, a stretch of 100 KiB becomes three pieces of 32 KiB and
// one of 4 KiB; one bad sector in a full piece costs the failed piece read and then 65 single
// reads, two of them for the bad sector. The answer is false once any sector fails or a marked
// area is crossed, even if all the rest was read.
bool SectorAccess::ReadAroundUnreadable(const std::string& drive, platform::BlockDevice& device, uint64_t offset,
                                        unsigned char* bytes, size_t count, bool tryStretchesWhole) {
    std::memset(bytes, 0, count);
    const uint64_t sector = SectorSize(drive);
    uint64_t end = offset + count;
    bool whole = true;
    // Past the device's end there is nothing to read, and nothing unreadable either.
    const std::optional<uint64_t> deviceBytes = device.ByteSize();
    if (deviceBytes && end > *deviceBytes) {
        // The maximum keeps end from falling below offset, so that end - offset cannot wrap
        // further down.
        end = std::max(offset, *deviceBytes);
        whole = end > offset;  // a read cut short by the end of the device is done; one wholly past it is not
    }
    UnreadableAreas& unreadable = unreadable_[drive];
    std::vector<unsigned char> piece;
    // Reads [from, to) (whole sectors, but for the read's own last bytes) around the cache.
    auto read = [&](uint64_t from, uint64_t to) {
        // Rounded up to whole sectors for the uncached read: 700 bytes in sectors of 512 become
        // 1024.
        const uint64_t wanted = (to - from + sector - 1) / sector * sector;
        if (deviceBytes && from + wanted > *deviceBytes) {
            // The device's last sector, cut short by its end: through the cache, which reads what there is.
            piece.resize(wanted);
            size_t delivered = 0;
            // Delivering fewer than the rounded size is expected here, so success is measured by
            // the bytes wanted. On a device of 1300 bytes, the sector at 1024 needs only 276.
            const bool ok = device.ReadAt(from, piece.data(), wanted, &delivered) && delivered >= to - from;
            std::memcpy(bytes + (from - offset), piece.data(), to - from);
            return ok;
        }
        // Reads straight into the caller's buffer while the rounded size fits in it; otherwise the
        // extra bytes would land past its end, so they go through piece.
        if (from + wanted <= offset + count) return device.ReadUncached(from, bytes + (from - offset), wanted);
        piece.resize(wanted);
        const bool ok = device.ReadUncached(from, piece.data(), wanted);
        std::memcpy(bytes + (from - offset), piece.data(), to - from);
        return ok;
    };
    auto readStretch = [&](uint64_t from, uint64_t to) {
        size_t delivered = 0;
        // An empty stretch arises when a marked area starts right at the read's offset or touches
        // the end.
        if (from >= to || (tryStretchesWhole && device.ReadAt(from, bytes + (from - offset), to - from, &delivered)))
            return;
        for (uint64_t at = from; at < to;) {
            const uint64_t pieceEnd = std::min(to, at + kPieceSectors * sector);
            if (!read(at, pieceEnd)) {
                for (uint64_t s = at; s < pieceEnd; s += sector) {
                    const uint64_t sectorEnd = std::min(pieceEnd, s + sector);
                    // The second read runs only when the first one failed.
                    if (read(s, sectorEnd) || read(s, sectorEnd)) continue;
                    // A failed read may have left bytes here, from the device or from the reused
                    // piece buffer, and an unreadable sector has to read as zeros.
                    std::memset(bytes + (s - offset), 0, sectorEnd - s);
                    // Marks the full sector even if the caller wanted only its first bytes.
                    unreadable.Add(s, sector);
                    whole = false;
                }
            }
            at = pieceEnd;
        }
    };
    uint64_t at = offset;
    // Within hands back a copy, so the areas that readStretch adds do not disturb this loop. For a
    // read of [0, 4096) with [1024, 1536) marked, it reads [0, 1024), skips to 1536, and the call
    // after the loop reads the rest.
    for (const DriveStretch& known : unreadable.Within(offset, end - offset)) {
        readStretch(at, known.Offset);
        whole = false;
        at = known.End();
    }
    readStretch(at, end);
    return whole;
}

void SectorAccess::MarkUnreadable(const std::string& drive, uint64_t offset, uint64_t length) {
    unreadable_[drive].Add(offset, length);
}

std::vector<DriveStretch> SectorAccess::UnreadableWithin(const std::string& drive, uint64_t offset,
                                                         uint64_t length) const {
    const auto known = unreadable_.find(drive);
    return known == unreadable_.end() ? std::vector<DriveStretch>{} : known->second.Within(offset, length);
}

uint64_t SectorAccess::UnreadableBytes(const std::string& drive) const {
    const auto known = unreadable_.find(drive);
    return known == unreadable_.end() ? 0 : known->second.Bytes();
}

// The device stays owned by readers_, which never drops an entry, so the pointer holds for the
// life of this object. It is null when the drive is unmapped or does not open.
platform::BlockDevice* SectorAccess::Reader(const std::string& drive) {
    auto it = readers_.find(drive);
    if (it == readers_.end()) {
        const platform::DriveSource* source = drives_.Find(drive);
        if (!source) return nullptr;
        auto device = platform::OpenDriveSource(*source, platform::DeviceAccess::ReadOnly);
        if (!device) return nullptr;  // not kept: the drive may appear later
        reportedSizes_[drive] = device->ReportedSectorSize();
        it = readers_.emplace(drive, std::move(device)).first;
    }
    return it->second.get();
}

bool SectorAccess::ReadOnce(const std::string& drive, uint64_t offset, void* buffer, size_t count) {
    platform::BlockDevice* device = Reader(drive);
    return device && device->ReadUncached(offset, buffer, count);
}

bool SectorAccess::WriteSectors(const std::string& drive, uint64_t sector, const void* buffer, size_t count) {
    const platform::DriveSource* source = drives_.Find(drive);
    std::optional<uint64_t> offset = ByteOffset(drive, sector);
    if (!source || !offset) return false;
    // Opened apart from the device in readers_, which is read-only.
    auto device = platform::OpenDriveSource(*source, platform::DeviceAccess::WriteOnly);
    return device && device->WriteAt(*offset, buffer, count);
}

}  // namespace vantrel
