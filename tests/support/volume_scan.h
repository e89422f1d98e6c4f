#pragma once
// A whole scan of drive 0 (an image holding one NTFS partition), as the
// programs run it, for tests on real volumes.
#include <memory>
#include <string>
#include <vector>

#include "partitions/boot_sector_check.h"
#include "partitions/partition_discovery.h"
#include "frontend/boot_sector_repair.h"
#include "scan/deleted_file_scan.h"
#include "support/scripted_prompt.h"

namespace vantrel::test {

struct Scanned {
    std::unique_ptr<SectorAccess> disks;
    ScanSession session;
    ScanOutcome outcome;
};

// The boot sector's questions go to the prompt, then the scan runs. Nothing
// is scanned when the image does not hold exactly one partition.
inline Scanned Scan(const std::string& image, ScriptedPrompt& prompt, bool showAll = false,
                    const std::string& mask = "*.*", bool deep = false) {
    Scanned s;
    platform::DriveMap map;
    map.Assign(0, image);
    s.disks = std::make_unique<SectorAccess>(std::move(map));
    std::vector<PartitionEntry> partitions = FindPartitions(*s.disks);
    if (partitions.size() != 1) return s;
    const SelectedPartition partition = partitions[0].Selection();
    const BootSectorCheck boot = CheckBootSector(*s.disks, partition);
    OfferBootSectorRepair(*s.disks, partition, boot, prompt, LanguageFile());
    ScanEvents events;
    DeletedFileScan scan(*s.disks, events);
    ScanOptions options;
    options.ShowAllFiles = showAll;
    options.FileMask = mask;
    options.Deep = deep;
    s.outcome = scan.Run(OpenNtfsVolume(partition, boot.Volume), options, s.session);
    return s;
}

}  // namespace vantrel::test
