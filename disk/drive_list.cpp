/*
 * Turns sections of the drive list into partition entries, or into the selection of one numbered
 * partition. The constructor settles what the document starts with; changes made through the
 * accessor stay in memory until Flush saves them.
 */
#include "disk/drive_list.h"

#include <cstdio>

namespace vantrel {

PartitionEntry ReadPartitionEntry(const platform::IniDocument& driveList, const std::string& section) {
    PartitionEntry e;
    e.section = section;
    e.Drive = driveList.ReadInteger(section, "Drive", 0);
    e.Type = driveList.ReadString(section, "Type", "Unknown");
    e.Size = driveList.ReadInteger(section, "Size", 0);
    e.StartSector = driveList.ReadInteger(section, "StartSector", 0);
    e.SectorCount = driveList.ReadInteger(section, "SectorCount", 0);
    return e;
}

std::vector<PartitionEntry> ReadPartitionEntries(const platform::IniDocument& driveList) {
    std::vector<PartitionEntry> out;
    for (const auto& section : driveList.SectionNames()) out.push_back(ReadPartitionEntry(driveList, section));
    return out;
}

Selection SelectPartition(const platform::IniDocument& driveList, int n) {
    std::string section = std::to_string(n);
    Selection s;
    s.SelectedDrive = std::to_string(driveList.ReadInteger(section, "Drive", 0));
    s.PartitionStartSector = driveList.ReadInteger(section, "StartSector", 0);
    // Counts clusters of 8 sectors and drops the remainder: 2,047 gives 255.
    s.PartitionClusterCount = driveList.ReadInteger(section, "SectorCount", 0) / 8;
    return s;
}

DriveListFile::DriveListFile(std::string path) : path_(std::move(path)) {
    // remove also fails when there is no such file, so Load is then called for a path that does
    // not exist.
    if (std::remove(path_.c_str()) != 0) doc_ = platform::IniDocument::Load(path_);
}

}  // namespace vantrel
