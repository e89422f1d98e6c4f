// The MFT record path: signature, fix-up, attribute walk, field readers, the
// listing of a file and DecodeFileData with its run list and its attribute
// list into extension records, on up to four records of any bytes. Inputs up
// to 4 KiB are records of 1024 bytes, longer ones records of 4096 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ntfs/file_data.h"
#include "ntfs/mft_record.h"
#include "ntfs/record_reading.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t recordSize = size <= 4096 ? 1024 : 4096;
    const size_t records = 4;
    if (size > records * recordSize) return 0;
    MftImage image(platform::ImageBytes((records + 1) * recordSize, 0));
    std::memcpy(image.data(), data, size);
    unsigned char* record = image.data();
    AttributeSpots spots;
    if (HasRecordSignature(record) && WalkAttributes(record, recordSize, spots, [] { return true; })) {
        ApplyFixups(record, recordSize);
        if (spots.FileName) {
            (void)FileNameAt(record, recordSize, spots.FileName);
            (void)ParentReferenceAt(record, recordSize, spots.FileName);
            (void)FileNameTimesAt(record, recordSize, spots.FileName);
        }
        if (spots.StandardInformation) (void)StandardTimesAt(record, recordSize, spots.StandardInformation);
        if (spots.Data) (void)DataSizeAt(record, recordSize, spots.Data);
    }
    MftRecordIndex index;
    if (size % 2) index.ReadHeaders(image, recordSize);  // records by the numbers in their headers
    const MftRecords mft{image, recordSize, index};
    const platform::NameFilter all = platform::NameFilter::FromUserText("*");
    for (size_t r = 0; r < records; ++r) {
        FileData file;
        if (!DecodeFileData(mft, r * recordSize, nullptr, file, nullptr)) __builtin_trap();
        if (file.Resident && static_cast<size_t>(file.Size) != file.ResidentData.size()) __builtin_trap();
        if (file.Resident && !file.Runs.empty()) __builtin_trap();
        (void)ReadFileRecord(mft, nullptr, r * recordSize, true, all, [] { return true; });
    }
    return 0;
}
