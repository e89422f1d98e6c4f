#include "disk/sector_access.h"

#include <cstring>
#include <limits>

namespace vantrel {

namespace {
constexpr uint32_t kDefaultSectorSize = 512;
}  // namespace

SectorAccess::SectorAccess(platform::DriveMap drives) : drives_(std::move(drives)) {}

// Every read asks for it: the system is asked once, when the drive is opened.
uint32_t SectorAccess::SectorSize(const std::string& drive) {
    if (auto it = sectorSizes_.find(drive); it != sectorSizes_.end()) return it->second;
    Reader(drive);
    auto it = reportedSizes_.find(drive);
    return it != reportedSizes_.end() && it->second != 0 ? it->second : kDefaultSectorSize;
}

void SectorAccess::SetSectorSize(const std::string& drive, uint32_t bytes) { sectorSizes_[drive] = bytes; }

bool SectorAccess::ReportsSectorSize(const std::string& drive) {
    if (!Reader(drive)) return false;
    return reportedSizes_[drive] != 0;
}

bool SectorAccess::CanRead(const std::string& drive) { return Reader(drive) != nullptr; }

std::optional<uint64_t> SectorAccess::SectorCount(const std::string& drive) {
    platform::BlockDevice* device = Reader(drive);
    std::optional<uint64_t> bytes = device ? device->ByteSize() : std::nullopt;
    if (!bytes) return std::nullopt;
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
    if (sector > std::numeric_limits<uint64_t>::max() / size) return std::nullopt;
    return sector * size;
}

std::pair<uint64_t, uint64_t> SectorAccess::DataSectorsFrom(const std::string& drive, uint64_t sector) {
    platform::BlockDevice* device = Reader(drive);
    const std::optional<uint64_t> offset = ByteOffset(drive, sector);
    if (!device || !offset) return {sector, UINT64_MAX};
    const uint32_t size = SectorSize(drive);
    const platform::BlockDevice::DataStretch data = device->DataFrom(*offset);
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
    size_t delivered = 0;
    bool ok = device && offset && device->ReadAt(*offset, buffer, count, &delivered);
    if (!ok) delivered = 0;
    if (delivered < count) std::memset(bytes + delivered, 0, count - delivered);
    return ok;
}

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

bool SectorAccess::WriteSectors(const std::string& drive, uint64_t sector, const void* buffer, size_t count) {
    const platform::DriveSource* source = drives_.Find(drive);
    std::optional<uint64_t> offset = ByteOffset(drive, sector);
    if (!source || !offset) return false;
    auto device = platform::OpenDriveSource(*source, platform::DeviceAccess::WriteOnly);
    return device && device->WriteAt(*offset, buffer, count);
}

}  // namespace vantrel
