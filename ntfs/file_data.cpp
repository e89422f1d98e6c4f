/*
 * Turns one record of the MFT image into a FileData: it checks the position, applies the fix-up in
 * the image itself, locates the data attribute, then copies the resident bytes or decodes the run
 * list.
 */
#include "ntfs/file_data.h"

namespace vantrel {

bool DecodeFileData(MftImage& image, uint64_t position, uint32_t recordSize, FileData& file,
                    const std::function<void()>& pump) {
    file = FileData{};
    // The size test comes first so that the unsigned subtraction cannot wrap; with 1024-byte
    // records and a 4096-byte image, 2048 is the last position accepted.
    if (recordSize == 0 || position % recordSize != 0 || image.size() < 2ull * recordSize ||
        position > image.size() - 2ull * recordSize)
        return false;
    unsigned char* record = image.data() + position;
    ApplyFixups(record, recordSize);

    AttributeSpots spots;
    WalkAttributes(record, recordSize, spots, [&] {
        if (pump) pump();
        return true;
    });
    const uint32_t d = spots.Data;
    if (d == 0 || d + 0x12 > recordSize) return true;

    if (record[d + 8] == 0) {
        uint32_t m = ReadU16(record + d + 0x10), v = ReadU16(record + d + 0x14);
        if (d + v + m > recordSize) return true;  // a value that runs past the record is not data
        file.HasData = true;
        file.Resident = true;
        file.Size = m;
        file.ResidentData.assign(record + d + v, record + d + v + m);
        return true;
    }
    // The size read below takes eight bytes from 0x30, so the attribute must reach 0x38 within the
    // record.
    if (d + 0x38 > recordSize) return true;
    int64_t size = static_cast<int64_t>(ReadU64(record + d + 0x30));
    if (size < 0) return true;  // a negative size is no data
    file.HasData = true;
    file.Size = size;
    file.Runs = DecodeRunList(record, d + ReadU16(record + d + 0x20), recordSize, [&] {
        if (pump) pump();
    });
    return true;
}

}  // namespace vantrel
