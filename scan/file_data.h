#pragma once
// What the restore needs of a found file: its unnamed $DATA as its records
// describe it, either the bytes held in a record (resident) or its size and
// runs, joined from every record that holds a piece of it.
#include <cstdint>
#include <functional>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/mft_records.h"
#include "format/run_list.h"

namespace vantrel {

struct FileData {
    bool HasData = false;  // a usable unnamed $DATA was found (an empty file has one too)
    bool Resident = false;
    std::vector<unsigned char> ResidentData;
    int64_t Size = 0;  // bytes
    RunList Runs;      // in VCN order; empty for resident data
    // Clusters per compression unit of a compressed file, 0 when the data is
    // stored as it is.
    uint32_t CompressionUnitClusters = 0;
    // Parts of the data that no record describes any more (an extension
    // record lost or given to another file): sparse runs in Runs stand for
    // them. The data cannot come back whole.
    uint64_t MissingClusters = 0;
    bool MissingRecords = false;
};

// Decodes the unnamed $DATA of the file whose base record lies at position
// in the image, following its attribute list into its extension records.
// A record without a usable $DATA gives HasData false. volume reads an
// attribute list kept outside the record; it may be null. pump runs once per
// attribute and once per run. False when the position is not that of a
// record of the image.
bool DecodeFileData(const MftRecords& mft, uint64_t position, PartitionReader* volume, FileData& file,
                    const std::function<void()>& pump);

}  // namespace vantrel
