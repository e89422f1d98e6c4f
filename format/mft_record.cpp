/*
 * Puts an MFT record's saved block-end bytes back and reads single fields out of its attributes.
 * The fix-ups must come first: until then the last two bytes of each 512-byte block hold a check
 * number, and a field may lie across them. The readers take an attribute offset, such as one
 * WalkAttributes noted, and test a field's end against the record size before reading it.
 */
#include "format/mft_record.h"

#include "platform/text_encoding.h"

namespace vantrel {

namespace {

// The four times from offset t on; the creation time must fit in the record,
// a later time that does not reads as 0.
std::optional<NtfsTimes> TimesAt(const unsigned char* record, uint32_t recordSize, uint32_t t) {
    // For t = 1000 in a 1024-byte record the times at 1000, 1008 and 1016 are read; the fourth
    // would end at 1032 and gives 0.
    auto at = [&](uint32_t k) { return t + 8 * k + 8 <= recordSize ? static_cast<int64_t>(ReadU64(record + t + 8 * k)) : 0; };
    if (t + 8 > recordSize) return std::nullopt;
    return NtfsTimes{at(0), at(1), at(2), at(3)};
}

}  // namespace

void ApplyFixups(unsigned char* record, uint32_t recordSize) {
    uint32_t u = ReadU16(record + 4);
    uint32_t n = ReadU16(record + 6);
    for (uint32_t i = 1; i < n; ++i) {
        // Entry 0 is the check number, so the saved bytes start at entry 1: i = 1 goes to offset
        // 510, i = 2 to 1022.
        uint32_t source = u + 2 * i;
        uint32_t target = kUpdateSequenceStride * i - 2;
        if (source + 2 > recordSize || target + 2 > recordSize) break;
        // A record already put back is left untouched: once the scan's survey
        // has applied every fix-up, readings on other threads only read.
        if (record[target] == record[source] && record[target + 1] == record[source + 1]) continue;
        record[target] = record[source];
        record[target + 1] = record[source + 1];
    }
}

bool ApplyCheckedFixups(unsigned char* record, uint32_t recordSize) {
    const uint32_t u = ReadU16(record + 4);
    const uint32_t n = ReadU16(record + 6);
    if (recordSize % kUpdateSequenceStride != 0 || n != recordSize / kUpdateSequenceStride + 1 ||
        u + 2 * n > recordSize)
        return false;
    // Every block is compared before anything is written, so a mismatch in the last one still
    // leaves the record unchanged. Use this on a raw record: once put back, its block ends
    // normally differ from the check number.
    for (uint32_t i = 1; i < n; ++i) {
        const uint32_t end = kUpdateSequenceStride * i - 2;
        if (record[end] != record[u] || record[end + 1] != record[u + 1]) return false;
    }
    ApplyFixups(record, recordSize);
    return true;
}

std::optional<std::string> FileNameAt(const unsigned char* record, uint32_t recordSize, uint32_t f) {
    if (f + 0x5A > recordSize) return std::nullopt;
    uint32_t units = record[f + 0x58];
    if (f + 0x5A + 2 * units > recordSize) return std::nullopt;
    return platform::Utf8FromUtf16Le(record + f + 0x5A, units);
}

std::optional<uint64_t> ParentReferenceAt(const unsigned char* record, uint32_t recordSize, uint32_t f) {
    if (f + 0x20 > recordSize) return std::nullopt;
    return ReadU64(record + f + 0x18);
}

std::optional<NtfsTimes> FileNameTimesAt(const unsigned char* record, uint32_t recordSize, uint32_t f) {
    return TimesAt(record, recordSize, f + 0x20);
}

std::optional<NtfsTimes> StandardTimesAt(const unsigned char* record, uint32_t recordSize, uint32_t s) {
    return TimesAt(record, recordSize, s + 0x18);
}

std::optional<DataSize> DataSizeAt(const unsigned char* record, uint32_t recordSize, uint32_t d) {
    if (d + 0x12 > recordSize) return std::nullopt;
    if (record[d + 8] == 0) return DataSize{true, ReadU16(record + d + 0x10)};
    // The real size takes 8 bytes from 0x30; a resident attribute may be shorter, so this is
    // tested only here.
    if (d + 0x38 > recordSize) return std::nullopt;
    return DataSize{false, static_cast<int64_t>(ReadU64(record + d + 0x30))};
}

}  // namespace vantrel
