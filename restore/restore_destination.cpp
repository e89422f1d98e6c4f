/*
 * Decides whether a restore folder lies on the partition being read. The partition becomes a byte
 * range of the device or file behind the drive, and the platform is asked where the folder's
 * deepest existing ancestor lies relative to that range.
 */
#include "restore/restore_destination.h"

#include <filesystem>

#include "platform/native_path.h"
#include "platform/volume_location.h"

namespace vantrel {
namespace {

// Both helpers stop at UINT64_MAX instead of wrapping, since a wrapped value could describe a
// stretch in the wrong place and hide an overlap.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t SaturatingMultiply(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// The deepest folder of the path that exists already, made absolute.
std::string ExistingAncestor(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(platform::NativePath(folder), ec);
    while (!path.empty() && !std::filesystem::exists(path, ec)) {
        // A root is its own parent, so without this test a root that does not exist would loop
        // forever.
        if (path == path.parent_path()) break;
        path = path.parent_path();
    }
    return platform::Utf8Path(path);
}

}  // namespace

DestinationCheck CheckRestoreDestination(const SectorAccess& disks, const SelectedPartition& partition,
                                         const std::string& folder) {
    const SectorAccess::Backing backing = disks.BackingOf(partition.Drive);
    if (backing.InMemory) return {DestinationVerdict::Elsewhere, {}};
    if (backing.Path.empty())
        return {DestinationVerdict::Unknown, "the drive being read has no device or file of its own"};
    const PartitionGeometry& g = partition.Geometry;
    // Sectors become bytes here: first sector 2048 of 512 bytes, with a backing offset of 0,
    // starts at byte 1048576.
    const uint64_t first = SaturatingAdd(backing.Offset, SaturatingMultiply(g.FirstSector, g.BytesPerSector));
    const uint64_t count = SaturatingMultiply(g.SectorCount, g.BytesPerSector);
    const platform::PlaceOfFolder place = platform::FolderPlaceOnDrive(ExistingAncestor(folder), backing.Path, first, count);
    switch (place.Place) {
        case platform::FolderPlace::Elsewhere: return {DestinationVerdict::Elsewhere, {}};
        case platform::FolderPlace::OnStretch:
            return {DestinationVerdict::OnSource, folder + " lies on the partition being read"};
        case platform::FolderPlace::Unknown: break;
    }
    return {DestinationVerdict::Unknown, "Vantrel cannot tell whether " + folder +
                                             " lies on the partition being read: " + place.Why};
}

}  // namespace vantrel
