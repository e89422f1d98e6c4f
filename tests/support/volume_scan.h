#pragma once
// A whole scan of drive 0 (an image holding one NTFS partition), as the
// programs run it, for tests on real volumes.
#include <memory>
#include <string>
#include <vector>

#include "disk/partition_discovery.h"
#include "frontend/unattended_front_end.h"
#include "ntfs/deleted_file_scan.h"
#include "support/scripted_prompt.h"

namespace vantrel::test {

struct Scanned {
    std::unique_ptr<SectorAccess> disks;
    ScanSession session;
    ScanOutcome outcome;
};

// Nothing is scanned when the image does not hold exactly one partition.
inline Scanned Scan(const std::string& image, ScriptedPrompt& prompt, bool showAll = false) {
    Scanned s;
    platform::DriveMap map;
    map.Assign(0, image);
    s.disks = std::make_unique<SectorAccess>(std::move(map));
    std::vector<PartitionEntry> partitions = FindPartitions(*s.disks);
    if (partitions.size() != 1) return s;
    UnattendedFrontEnd progress;
    MemoryFolderTree tree;
    ScanFlags flags;
    DeletedFileScan scan(*s.disks, LanguageFile(), prompt, progress, tree, flags);
    ScanOptions options;
    options.ShowAllFiles = showAll;
    s.outcome = scan.Run(partitions[0].Selection(), options, s.session);
    return s;
}

}  // namespace vantrel::test
