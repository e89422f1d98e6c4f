// The Recycle Bin stage as a whole, over an MFT image of any bytes: folders
// and files are listed from the records, then the files in the bins are
// moved under the names their index files give, those index files read
// from the records or, when their bytes lie outside them, from a volume
// whose clusters are the input again. The stage moves files, never loses or
// adds one, and every file it lists still decodes from its record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "disk/partition_reader.h"
#include "scan/file_data.h"
#include "scan/file_listing.h"
#include "scan/folder_paths.h"
#include "scan/mft_survey.h"
#include "scan/recycle_bin_names.h"
#include "scan/scan_pacer.h"
#include "scan/scan_session.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (256u << 10)) return 0;
    const SelectedPartition partition{"0", PartitionGeometry{0, 1024, 512, 4096, 1024}};
    const uint32_t recordSize = partition.Geometry.BytesPerRecord;
    auto volume = std::make_shared<std::vector<unsigned char>>(partition.Geometry.ByteSize());
    for (size_t at = 0; at < volume->size(); at += size)
        std::memcpy(volume->data() + at, data, std::min(size, volume->size() - at));
    platform::DriveMap map;
    map.AssignMemory(0, volume);
    SectorAccess disks(std::move(map));
    PartitionReader reader(disks, partition);

    ScanSession session;
    session.ScannedPartition = partition;
    const size_t records = (size + recordSize - 1) / recordSize;
    platform::ImageBytes bytes((records + 1) * recordSize, 0);
    std::copy(data, data + size, bytes.begin());
    session.Image = MftImage(std::move(bytes));
    session.Results.Start(partition.Drive);
    ScanEvents silent;
    ScanPacer pacer(silent);
    MftSurvey survey(session.Image, recordSize, session.Index, true);
    FileListing listing(session, &reader, nullptr, pacer);
    FolderTable folders;
    listing.FindFolders(survey, folders);
    listing.FindFiles(survey, folders, true, util::NameFilter::FromUserText("*"), nullptr);

    size_t before = 0;
    for (size_t f : session.Results.FoldersWithFiles()) before += session.Results.Folder(f).Files.size();
    ListRecycledUnderOriginalNames(session.Results, session.Records(), &reader);
    size_t listed = 0;
    for (size_t f : session.Results.FoldersWithFiles())
        for (const FoundFile& file : session.Results.Folder(f).Files) {
            ++listed;
            FileData decoded;
            if (!DecodeFileData(session.Records(), file.RecordPosition, nullptr, decoded, nullptr)) __builtin_trap();
        }
    if (listed != before) __builtin_trap();
    return 0;
}
