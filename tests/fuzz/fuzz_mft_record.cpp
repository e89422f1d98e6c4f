// The MFT record path: signature, fix-up, attribute walk, field readers and
// DecodeFileData with its run list, on one record of any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ntfs/mft_file.h"
#include "ntfs/mft_record.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MftImage image(2 * kRecordSize, 0);
    std::memcpy(image.data(), data, size < kRecordSize ? size : kRecordSize);
    unsigned char* record = image.data();
    if (!HasRecordSignature(record)) return 0;
    AttributeSpots spots;
    if (WalkAttributes(record, spots, [] { return true; })) {
        ApplyFixups(record);
        if (spots.FileName) {
            (void)FileNameAt(record, spots.FileName);
            (void)ParentNumberAt(record, spots.FileName);
            (void)FileNameCreationTimeAt(record, spots.FileName);
        }
        if (spots.StandardInformation) (void)CreationTimeAt(record, spots.StandardInformation);
        if (spots.Data) (void)DataSizeAt(record, spots.Data);
    }
    TMFTFile file;
    DecodeFileData(image, 0, file, nullptr);
    if (file.Resident && static_cast<size_t>(file.ResidentLength) != file.ResidentData.size()) __builtin_trap();
    return 0;
}
