// The MFT record path: signature, fix-up, attribute walk, field readers, the
// listing of a file and DecodeFileData with its run list and its attribute
// list into extension records, on up to four records of any bytes. Inputs up
// to 4 KiB are records of 1024 bytes, longer ones records of 4096 bytes. The
// same readings then run over a compact image that the survey filled (each
// record kept up to its end marker) out of a buffer since overwritten.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/file_data.h"
#include "format/mft_record.h"
#include "scan/mft_survey.h"
#include "scan/record_reading.h"

using namespace vantrel;

namespace {

void ReadEveryRecord(const MftRecords& mft, size_t records, bool everyRecordHeld) {
    const util::NameFilter all = util::NameFilter::FromUserText("*");
    for (size_t r = 0; r < records; ++r) {
        FileData file;
        const bool decoded = DecodeFileData(mft, r * mft.RecordSize, nullptr, file, nullptr);
        if (!decoded && (everyRecordHeld || mft.Image.RecordBytes(r * mft.RecordSize))) __builtin_trap();
        if (file.Resident && static_cast<size_t>(file.Size) != file.ResidentData.size()) __builtin_trap();
        if (file.Resident && !file.Runs.empty()) __builtin_trap();
        (void)ReadFileRecord(mft, nullptr, r * mft.RecordSize, true, all, [] { return true; });
    }
}

}  // namespace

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
    MftSurvey(image, recordSize, index).TakeUpTo(records * recordSize);  // as a scan does before any reading
    ReadEveryRecord(MftRecords{image, recordSize, index}, records, true);

    // As a scan holds them: surveyed from a lent buffer, which keeps every
    // record with a signature among the first ones. Half the inputs as a
    // scan of every file does, keeping of an existing file's record its data
    // attributes alone (and some records whole again, as the listing asks).
    platform::ImageBytes buffer(records * recordSize, 0);
    std::memcpy(buffer.data(), data, size);
    MftImage compact;
    compact.StartCompact((records + 1) * recordSize, recordSize);
    compact.Lend(0, buffer.data(), buffer.size());
    MftRecordIndex recordOrder;
    const bool everyFile = size % 4 >= 2;
    MftSurvey(compact, recordSize, recordOrder, everyFile).TakeUpTo(buffer.size());
    if (everyFile && records > 0) compact.Keep((size % records) * recordSize);
    compact.EndLoan(0);
    std::memset(buffer.data(), 0xA5, buffer.size());
    ReadEveryRecord(MftRecords{compact, recordSize, recordOrder}, records, false);
    return 0;
}
