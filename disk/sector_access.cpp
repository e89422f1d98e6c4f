#include "disk/sector_access.h"

#include <cstring>

namespace vantrel {

uint64_t SectorByteOffset(uint32_t sector) {
    uint64_t high = sector / 8388608u;
    uint64_t low = static_cast<uint64_t>(sector % 8388608u) * 512u;
    return (high << 32) | low;
}

int64_t ClusterToSector(int64_t cluster, int32_t partitionStartSector) {
    return cluster * kSectorsPerCluster + static_cast<int64_t>(partitionStartSector);
}

SectorAccess::SectorAccess(platform::DriveMap drives) : drives_(std::move(drives)) {}

std::string SectorAccess::DrivePath(const std::string& drive) const {
    const platform::DriveSource* source = drives_.Find(drive);
    return source ? source->path : std::string();
}

bool SectorAccess::ReadSectors(const std::string& drive, uint32_t sector, void* buffer, uint32_t count) {
    // Whatever the read does not deliver reads as zeros. Zeroing only that
    // part, after the read, leaves the same bytes as zeroing all first.
    auto* bytes = static_cast<unsigned char*>(buffer);
    platform::BlockDevice* device = Reader(drive);
    uint32_t delivered = 0;
    bool ok = device && device->ReadAt(SectorByteOffset(sector), buffer, count, &delivered);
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
        it = readers_.emplace(drive, std::move(device)).first;
    }
    return it->second.get();
}

bool SectorAccess::WriteSectors(const std::string& drive, uint32_t sector, const void* buffer, uint32_t count) {
    const platform::DriveSource* source = drives_.Find(drive);
    if (!source) return false;
    auto device = platform::OpenDriveSource(*source, platform::DeviceAccess::WriteOnly);
    return device && device->WriteAt(SectorByteOffset(sector), buffer, count);
}

}  // namespace vantrel
