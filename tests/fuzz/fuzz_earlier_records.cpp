// The deep scan's record search and grouping on any bytes, with records
// planted in them: records found lie wholly inside the bytes, at multiples of
// 512, and pass their own check; every group holds each record number once,
// in number order, with a cluster size of 0 or a power of two.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "scan/earlier_mft_groups.h"
#include "format/mft_record_search.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= 8) return 0;
    // Every record size a boot sector can state, 512 bytes to 64 KiB; the usual two first.
    constexpr uint32_t kRecordSizes[8] = {1024, 4096, 512, 2048, 8192, 16384, 32768, 65536};
    const uint32_t recordSize = kRecordSizes[data[0] % 8];
    uint64_t offset;
    std::memcpy(&offset, data, 8);
    offset &= 0xFFFFFFFFFFull;
    // The input tiled over a few records' worth, so that planted headers repeat as an MFT's do.
    std::vector<unsigned char> disk(std::min<size_t>(size * 4, 1u << 20));
    for (size_t i = 0; i < disk.size(); ++i) disk[i] = data[8 + i % (size - 8)];
    FoundRecords found;
    FindRecordsIn(disk.data(), disk.size(), offset, recordSize, found);
    for (size_t i = 0; i < found.Records.size(); ++i) {
        const FoundRecord& r = found.Records[i];
        if (r.Offset % 512 != 0 || r.Offset < offset || r.Offset + recordSize > offset + disk.size()) __builtin_trap();
        if (!LooksLikeMftRecord(disk.data() + (r.Offset - offset), recordSize)) __builtin_trap();
    }
    const RecordReader read = [&](uint64_t at, unsigned char* record) {
        if (at < offset || at - offset > disk.size() || disk.size() - (at - offset) < recordSize) return false;
        std::memcpy(record, disk.data() + (at - offset), recordSize);
        return true;
    };
    for (const EarlierMftGroup& group : GroupEarlierRecords(found, recordSize, 512, read)) {
        if (group.ClusterBytes != 0 && (group.ClusterBytes & (group.ClusterBytes - 1)) != 0) __builtin_trap();
        std::set<uint64_t> numbers;
        uint64_t last = 0;
        for (size_t i : group.Records) {
            if (i >= found.Records.size() || !numbers.insert(found.Records[i].Number).second) __builtin_trap();
            if (found.Records[i].Number < last) __builtin_trap();
            last = found.Records[i].Number;
        }
    }
    return 0;
}
