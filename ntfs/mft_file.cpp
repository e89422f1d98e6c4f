#include "ntfs/mft_file.h"

#include "ntfs/run_list.h"

namespace vantrel {

bool DecodeFileData(MftImage& image, int64_t position, TMFTFile& file, const std::function<void()>& pump) {
    file.RunList.clear();
    file.Resident = false;
    file.ResidentLength = 0;
    file.Size = 0;
    if (position < 0 || position % kRecordSize != 0 || static_cast<uint64_t>(position) + 2 * kRecordSize > image.size())  // the last 1024 bytes are spare
        return false;
    unsigned char* record = image.data() + position;
    ApplyFixups(record);

    // Walk the attributes up to $DATA: the last 0x80 met before a type above 0x80.
    uint32_t a = ReadU16(record + 0x14), d = 0;
    while (a + 8 <= kRecordSize && record[a] <= 0x80) {
        if (pump) pump();
        uint16_t length = ReadU16(record + a + 4);
        if (length == 0) break;
        if (record[a] == 0x80) d = a;
        a += length;
    }
    if (d == 0 || d + 0x12 > kRecordSize) return true;

    file.Resident = record[d + 8] == 0;
    if (file.Resident) {
        uint32_t m = ReadU16(record + d + 0x10), v = ReadU16(record + d + 0x14);
        if (d + v + m > kRecordSize) {  // a value that runs past the record is not data
            file.Resident = false;
            return true;
        }
        file.ResidentLength = static_cast<int32_t>(m);
        file.Size = m;
        file.ResidentData.assign(record + d + v, record + d + v + m);
        return true;
    }
    if (d + 0x38 > kRecordSize) return true;
    int64_t size = static_cast<int64_t>(ReadU64(record + d + 0x30));
    file.Size = size < 0 ? 0 : size;
    uint32_t runs = d + ReadU16(record + d + 0x20);
    file.RunList = DecodeRunList(record, runs, kRecordSize, [&] {
        if (pump) pump();
    });
    return true;
}

}  // namespace vantrel
