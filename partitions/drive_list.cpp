/*
 * Turns partition entries and remembered volumes into numbered INI sections and back. The drive
 * list is built up in a document that the caller passes in and saves separately, while remembered
 * volumes are loaded or saved in one call. Reading replaces missing or negative numbers with
 * defaults in the drive list, but drops a remembered volume that is incomplete.
 */
#include "partitions/drive_list.h"

#include <algorithm>

#include <cstdio>

namespace vantrel {

SelectedPartition PartitionEntry::Selection() const {
    SelectedPartition s;
    s.Drive = std::to_string(Drive);
    s.Geometry.FirstSector = StartSector;
    // An entry of 1000 sectors with 600 before the disk's end gives 600 here, while Sectors keeps
    // the table's 1000.
    s.Geometry.SectorCount = CutAtDiskEnd ? std::min(Sectors, ReadableSectors) : Sectors;
    s.Geometry.BytesPerSector = BytesPerSector;
    s.FirstSectorVolume = FirstSectorVolume;
    return s;
}

void WriteDriveList(const std::vector<PartitionEntry>& entries, util::IniDocument& driveList) {
    // Numbering goes on from the count of sections: with two there, the first new one is "3". This
    // relies on the existing names running from 1 without gaps.
    size_t n = driveList.SectionNames().size();
    for (const PartitionEntry& e : entries) {
        const std::string section = std::to_string(++n);
        driveList.WriteString(section, "Drive", std::to_string(e.Drive));
        driveList.WriteString(section, "Type", e.Type);
        driveList.WriteString(section, "Size", std::to_string(e.SizeGiB));
        driveList.WriteString(section, "StartSector", std::to_string(e.StartSector));
        driveList.WriteString(section, "SectorCount", std::to_string(e.ListedSectorCount()));
        driveList.WriteString(section, "SectorSize", std::to_string(e.BytesPerSector));
        driveList.WriteString(section, "Table", e.Table);
        // A label that a line of the file could not hold whole is left out.
        if (!e.Label.empty() && std::none_of(e.Label.begin(), e.Label.end(), [](char c) {
                // Without the cast, bytes from 0x80 up would be negative where char is signed, and
                // a label with non-ASCII letters would be dropped.
                return static_cast<unsigned char>(c) < 0x20;
            }))
            driveList.WriteString(section, "Label", e.Label);
    }
}

// CutAtDiskEnd, ReadableSectors and FirstSectorVolume keep their defaults, so Selection() on an
// entry read back uses the full Sectors.
PartitionEntry ReadPartitionEntry(const util::IniDocument& driveList, const std::string& section) {
    auto unsignedValue = [&](const char* key) {
        int64_t v = driveList.ReadInteger64(section, key, 0);
        // A negative value cast directly would become a huge unsigned count.
        return v < 0 ? uint64_t{0} : static_cast<uint64_t>(v);
    };
    PartitionEntry e;
    e.Drive = driveList.ReadInteger(section, "Drive", 0);
    e.Type = driveList.ReadString(section, "Type", "Unknown");
    e.SizeGiB = unsignedValue("Size");
    e.StartSector = unsignedValue("StartSector");
    // Undoes ListedSectorCount(): 2048 sectors are listed as 2047 and read back as 2048. A missing
    // key gives 1.
    e.Sectors = unsignedValue("SectorCount") + 1;
    const int32_t sectorSize = driveList.ReadInteger(section, "SectorSize", 512);
    // Only the sizes a drive can have; anything else reads as the common one.
    e.BytesPerSector = (sectorSize == 512 || sectorSize == 1024 || sectorSize == 2048 || sectorSize == 4096)
                           ? static_cast<uint32_t>(sectorSize)
                           : 512;
    e.Table = driveList.ReadString(section, "Table", "MBR");
    e.Label = driveList.ReadString(section, "Label", "");
    return e;
}

std::vector<PartitionEntry> ReadPartitionEntries(const util::IniDocument& driveList) {
    std::vector<PartitionEntry> out;
    for (const auto& section : driveList.SectionNames()) out.push_back(ReadPartitionEntry(driveList, section));
    return out;
}

DriveListFile::DriveListFile(std::string path) : path_(std::move(path)) {
    // std::remove also fails when no file exists, so Load runs then too. The parameter has been
    // moved from by now, hence path_.
    if (std::remove(path_.c_str()) != 0) doc_ = util::IniDocument::Load(path_);
}

std::vector<RememberedVolume> ReadRememberedVolumes(const std::string& path) {
    const util::IniDocument doc = util::IniDocument::Load(path);
    std::vector<RememberedVolume> out;
    for (const std::string& section : doc.SectionNames()) {
        RememberedVolume v;
        v.DrivePath = doc.ReadString(section, "Path", "");
        // The default of -1 tells a missing start from sector 0, which is a valid one.
        const int64_t start = doc.ReadInteger64(section, "StartSector", -1), sectors = doc.ReadInteger64(section, "Sectors", 0);
        if (v.DrivePath.empty() || start < 0 || sectors <= 0) continue;
        v.StartSector = static_cast<uint64_t>(start);
        v.Sectors = static_cast<uint64_t>(sectors);
        out.push_back(v);
    }
    return out;
}

bool WriteRememberedVolumes(const std::string& path, const std::vector<RememberedVolume>& volumes) {
    // Starting from an empty document means volumes absent from the list disappear from the file.
    util::IniDocument doc;
    size_t n = 0;
    for (const RememberedVolume& v : volumes) {
        const std::string section = std::to_string(++n);
        doc.WriteString(section, "Path", v.DrivePath);
        doc.WriteString(section, "StartSector", std::to_string(v.StartSector));
        doc.WriteString(section, "Sectors", std::to_string(v.Sectors));
    }
    return doc.SaveAtomically(path);
}

}  // namespace vantrel
