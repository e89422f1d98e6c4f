// Steps 3 and 4 of the scan with folder paths, over an MFT image of any bytes.
#include <cstddef>
#include <cstdint>

#include "ntfs/deleted_file_scan.h"
#include "frontend/unattended_front_end.h"
#include "ntfs/file_data.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (256u << 10)) return 0;
    const SelectedPartition partition{"0", PartitionGeometry{0, 8000, 512, 4096, 1024}};
    const uint32_t recordSize = partition.Geometry.BytesPerRecord;
    ScanSession session;
    size_t records = (size + recordSize - 1) / recordSize;
    session.Image.assign((records + 1) * recordSize, 0);
    std::copy(data, data + size, session.Image.begin());
    UnattendedFrontEnd silent;
    MemoryFolderTree tree;
    ScanFlags flags;
    SectorAccess disks{platform::DriveMap{}};
    DeletedFileScan scan(disks, LanguageFile(), silent, silent, tree, flags);
    ScanOptions options;
    options.ShowAllFiles = size % 2 == 0;
    options.FileMask = size % 3 == 0 ? "*.*" : "*a*";
    scan.ScanImage(partition, options, session);
    for (const auto& section : session.Results.SectionNames())
        for (const FoundFile& found : session.Results.Files(section)) {
            FileData file;
            if (!DecodeFileData(session.Records(), found.RecordPosition, nullptr, file, nullptr)) __builtin_trap();
        }
    return 0;
}
