#pragma once
// The drive list file "Drives.txt": what partition discovery found, read back
// to caption the drive tree and to select a partition.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ini_file.h"

namespace vantrel {

inline constexpr const char* kDriveListFileName = "Drives.txt";

struct PartitionEntry {
    std::string section;  // "1", "2", ...
    int32_t Drive = 0;
    std::string Type;
    int32_t Size = 0;  // whole GiB
    int32_t StartSector = 0;
    int32_t SectorCount = 0;  // the table's count minus one
};

// The selection that the scan, the boot sector check and the restore work on.
struct Selection {
    std::string SelectedDrive;  // empty until a partition is selected
    int32_t PartitionStartSector = 0;
    int32_t PartitionClusterCount = 0;
};

// One section read back, with the defaults of a damaged file.
PartitionEntry ReadPartitionEntry(const platform::IniDocument& driveList, const std::string& section);
// Every section of the file, in file order.
std::vector<PartitionEntry> ReadPartitionEntries(const platform::IniDocument& driveList);

// The selection of section "n".
Selection SelectPartition(const platform::IniDocument& driveList, int n);

// The file on disk: the old one is deleted when the object is made (what
// cannot be deleted is loaded and overwritten key by key), and Flush writes
// the whole list.
class DriveListFile {
public:
    explicit DriveListFile(std::string path);
    platform::IniDocument& Document() { return doc_; }
    const std::string& Path() const { return path_; }
    bool Flush() const { return doc_.SaveAtomically(path_); }

private:
    std::string path_;
    platform::IniDocument doc_;
};

}  // namespace vantrel
