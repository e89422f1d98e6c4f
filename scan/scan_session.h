#pragma once
// What outlives a scan: the partition it read, the MFT image and the found
// files. The restore reads the files' records in the image.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/mft_image.h"
#include "scan/mft_records.h"
#include "results/scan_results.h"

namespace vantrel {

// The records of an earlier file system that a deep scan found, as an image
// of their own, and the partition as that file system saw it (its cluster
// size may differ from the current volume's).
struct EarlierMft {
    SelectedPartition Partition;
    MftImage Image;
    MftRecordIndex Index;

    MftRecords Records() { return MftRecords{Image, Partition.Geometry.BytesPerRecord, Index}; }
};

// Record positions stored in Results refer into Image, or, for a file of an
// earlier file system (FoundFile::Source n), into Earlier[n - 1]'s image.
struct ScanSession {
    SelectedPartition ScannedPartition;  // with the volume's own sizes
    MftImage Image;
    MftRecordIndex Index;
    ScanResults Results;
    std::vector<std::unique_ptr<EarlierMft>> Earlier;
    // The clusters that the bitmap calls free and that no listed file claims,
    // as stretches [first, end), when the scan was asked to keep them.
    std::vector<std::pair<uint64_t, uint64_t>> Unclaimed;
    // The clusters the bitmap calls free, claimed or not, kept with them: a
    // file that starts in an unclaimed cluster may run on over clusters a
    // listed deleted file still claims, which it was written over.
    std::vector<std::pair<uint64_t, uint64_t>> Free;
    // The files found by their content there (FoundFile::Source kCarvedSource).
    std::vector<CarvedFile> Carved;

    const CarvedFile* CarvedOf(const FoundFile& file) const {
        return file.Source == kCarvedSource && file.RecordPosition < Carved.size() ? &Carved[file.RecordPosition]
                                                                                   : nullptr;
    }

    MftRecords Records() { return MftRecords{Image, ScannedPartition.Geometry.BytesPerRecord, Index}; }

    // The records and the partition a found file's record refers to.
    MftRecords RecordsOf(const FoundFile& file) {
        return file.Source == 0 || file.Source > Earlier.size() ? Records() : Earlier[file.Source - 1]->Records();
    }
    const SelectedPartition& PartitionOf(const FoundFile& file) const {
        return file.Source == 0 || file.Source > Earlier.size() ? ScannedPartition : Earlier[file.Source - 1]->Partition;
    }
};

}  // namespace vantrel
