/*
 * Turns a drive number and a partition number into the byte range an image is to cover, along with
 * the listed partitions inside it. Partition 0 stands for the whole drive. Every refusal writes
 * its reason through why, which therefore must not be null.
 */
#include "session/recovery_session.h"

namespace vantrel {

std::optional<ImagingSource> RecoverySession::ImagingSourceOf(int drive, size_t partition, std::string* why) {
    const std::string name = std::to_string(drive);
    // The drive is looked up first, so the size is asked only of one that is known.
    const std::optional<uint64_t> bytes = disks_.Drives().Find(name) ? disks_.ByteCount(name) : std::nullopt;
    if (!bytes || *bytes == 0 || !disks_.CanRead(name)) {
        *why = "drive " + name + " cannot be read";
        return std::nullopt;
    }
    ImagingSource source;
    source.Drive = name;
    source.SectorBytes = disks_.SectorSize(name);
    if (partition == 0) {
        source.Bytes = *bytes;
        for (const PartitionEntry& entry : partitions_)
            if (entry.Drive == drive) source.Partitions.push_back(entry);
        return source;
    }
    const PartitionEntry* entry = Listed(partition);
    if (!entry || entry->Drive != drive) {
        *why = "partition " + std::to_string(partition) + " is not listed on drive " + name;
        return std::nullopt;
    }
    const PartitionGeometry g = entry->Selection().Geometry;
    source.Offset = g.DriveByteOffset();
    if (source.Offset >= *bytes) {
        *why = "partition " + std::to_string(partition) + " lies past the end of drive " + name;
        return std::nullopt;
    }
    // A partition listed as longer than its drive is cut at the drive's end: size 100 at offset 40
    // on 120 bytes gives 80. The check above keeps the subtraction from wrapping.
    source.Bytes = std::min(g.ByteSize(), *bytes - source.Offset);
    source.Partitions = {*entry};
    return source;
}

}  // namespace vantrel
