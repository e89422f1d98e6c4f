// CPU time of the scan's work on the records, without the reads: the survey of
// every record (which the scan does while it reads), Steps 3 and 4 (folders,
// files, paths, the result store), over the MFT image that Steps 1 and 2 read;
// the time of both threads of Step 4 counts.
//   scan-steps DISK.img [PARTITION]
#include <chrono>
#include <cstdio>
#include <ctime>

#include "partitions/partition_discovery.h"
#include "scan/deleted_file_scan.h"

using namespace vantrel;

namespace {

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scan-steps DISK.img [PARTITION]\n");
        return 2;
    }
    platform::DriveMap drives;
    drives.Assign(0, argv[1]);
    SectorAccess disks(std::move(drives));
    std::vector<PartitionEntry> partitions = FindPartitions(disks);
    const size_t n = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 1;
    if (n < 1 || n > partitions.size()) {
        std::fprintf(stderr, "no partition %zu\n", n);
        return 2;
    }
    const SelectedPartition selection = partitions[n - 1].Selection();
    ScanEvents silent;
    ScanSession session;
    DeletedFileScan scan(disks, silent);
    ScanOptions options;
    options.ShowAllFiles = false;
    scan.Run(OpenNtfsVolume(disks, selection), options, session);  // reads the image

    const int rounds = 5;
    double best = 1e9;
    ScanOutcome outcome;
    for (int i = 0; i < rounds; ++i) {
        double start = CpuSeconds();
        outcome = scan.ScanImage(selection, options, session);
        best = std::min(best, CpuSeconds() - start);
    }
    size_t records = session.Image.size() / selection.Geometry.BytesPerRecord - 1;
    std::printf("records %zu image_bytes %zu stored %zu cpu_seconds %.4f per_200k %.4f\n", records,
                session.Image.size(), session.Results.FileCount(), best, best * 200000.0 / records);
    return 0;
}
