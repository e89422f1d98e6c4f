// The MFT record path: signature, fix-up, attribute walk, field readers and
// DecodeFileData with its run list, on one record of any bytes. Inputs up to
// 1 KiB are records of 1024 bytes, longer ones records of 4096 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ntfs/file_data.h"
#include "ntfs/mft_record.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t recordSize = size <= 1024 ? 1024 : 4096;
    MftImage image(2 * recordSize, 0);
    std::memcpy(image.data(), data, size < recordSize ? size : recordSize);
    unsigned char* record = image.data();
    if (!HasRecordSignature(record)) return 0;
    AttributeSpots spots;
    if (WalkAttributes(record, recordSize, spots, [] { return true; })) {
        ApplyFixups(record, recordSize);
        if (spots.FileName) {
            (void)FileNameAt(record, recordSize, spots.FileName);
            (void)ParentNumberAt(record, recordSize, spots.FileName);
            (void)FileNameTimesAt(record, recordSize, spots.FileName);
        }
        if (spots.StandardInformation) (void)StandardTimesAt(record, recordSize, spots.StandardInformation);
        if (spots.Data) (void)DataSizeAt(record, recordSize, spots.Data);
    }
    FileData file;
    DecodeFileData(image, 0, recordSize, file, nullptr);
    if (file.Resident && static_cast<size_t>(file.Size) != file.ResidentData.size()) __builtin_trap();
    if (file.Resident && !file.Runs.empty()) __builtin_trap();
    return 0;
}
