// Steps 3 and 4 of the scan with folder paths, over an MFT image of any bytes:
// whole, or compact (the records the survey keeps from a buffer lent to it,
// the buffer then overwritten), as the scan holds it when it lists deleted
// files alone.
#include <cstddef>
#include <cstdint>

#include "scan/deleted_file_scan.h"
#include "scan/mft_survey.h"
#include "scan/file_data.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (256u << 10)) return 0;
    const SelectedPartition partition{"0", PartitionGeometry{0, 8000, 512, 4096, 1024}};
    const uint32_t recordSize = partition.Geometry.BytesPerRecord;
    ScanSession session;
    size_t records = (size + recordSize - 1) / recordSize;
    platform::ImageBytes bytes((records + 1) * recordSize, 0);
    std::copy(data, data + size, bytes.begin());
    const bool compact = size % 4 == 1;
    if (compact) {
        session.Image.StartCompact(bytes.size(), recordSize);
        session.Image.Lend(0, bytes.data(), bytes.size() - recordSize);
        MftSurvey survey(session.Image, recordSize, session.Index);
        survey.TakeUpTo(bytes.size());
        session.Image.EndLoan(0);
        std::fill(bytes.begin(), bytes.end(), 0xA5);
    } else {
        session.Image = MftImage(std::move(bytes));
    }
    ScanEvents silent;
    SectorAccess disks{platform::DriveMap{}};
    DeletedFileScan scan(disks, silent);
    ScanOptions options;
    options.ShowAllFiles = size % 2 == 0;  // never for a compact image, as in a scan
    options.FileMask = size % 3 == 0 ? "*.*" : "*a*";
    scan.ScanImage(partition, options, session);
    for (const auto& section : session.Results.FolderPaths())
        for (const FoundFile& found : session.Results.Files(section)) {
            FileData file;
            if (!DecodeFileData(session.Records(), found.RecordPosition, nullptr, file, nullptr)) __builtin_trap();
        }
    return 0;
}
