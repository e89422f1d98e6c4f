// Steps 3 and 4 of the scan with folder paths, over an MFT image of any bytes.
#include <cstddef>
#include <cstdint>

#include "ntfs/deleted_file_scan.h"
#include "ntfs/unattended_front_end.h"

using namespace vantrel;


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (256u << 10)) return 0;
    ScanSession session;
    size_t records = (size + kRecordSize - 1) / kRecordSize;
    session.MFTImage.assign((records + 1) * kRecordSize, 0);
    std::copy(data, data + size, session.MFTImage.begin());
    UnattendedFrontEnd silent;
    MemoryFolderTree tree;
    ScanFlags flags;
    SectorAccess disks{platform::DriveMap{}};
    DeletedFileScan scan(disks, LanguageFile(), silent, silent, tree, flags);
    ScanOptions options;
    options.ShowAllFiles = size % 2 == 0;
    options.FileMask = size % 3 == 0 ? "*.*" : "*a*";
    scan.ScanImage(Selection{"0", 0, 1000}, options, session);
    for (const auto& section : session.Results.SectionNames())
        for (const auto& name : session.Results.ReadSection(section)) {
            auto position = RecordPositionOf(session.Results.Read(section, name));
            if (!position) __builtin_trap();
            TMFTFile file;
            DecodeFileData(session.MFTImage, *position, file, nullptr);
        }
    return 0;
}
