/*
 * Reads listed records ahead into fixed-size blocks and hands each reading out once, by moving it.
 * ReadSome appends at count_ while Take empties from the front, so n must be below count_ and its
 * block not yet freed.
 */
#include "scan/early_file_readings.h"

#include <algorithm>

#include "scan/file_records.h"

namespace vantrel {

RecordReadingAhead ReadListedRecord(const MftRecords& records, uint64_t position, bool showAllFiles,
                                    const util::NameFilter& filter) {
    RecordReadingAhead out;
    const unsigned char* record = records.Image.RecordBytes(position);
    out.leftToCaller = record && AttributeListOffset(record, records.RecordSize) != 0;
    if (!out.leftToCaller)
        out.reading = ReadFileRecord(records, nullptr, position, showAllFiles, filter, [] { return true; });
    // A name the mask may judge otherwise by the volume's case table is judged on the scan's thread.
    out.leftToCaller = out.leftToCaller || out.reading.maskUnsure;
    return out;
}

bool EarlyFileReadings::ReadSome(size_t most) {
    const std::vector<uint64_t>& listed = survey_.ListedFileRecords();
    const bool everyFile = survey_.ListsEveryFile();
    // Subtracting first keeps a huge most from overflowing the sum. With count_ 250, most 100 and
    // 300 listed, end is 300: six readings fill block 0 and index 256 opens block 1.
    const size_t end = count_ + std::min(most, listed.size() - count_);
    if (count_ == end) return false;
    for (; count_ < end; ++count_) {
        if (count_ % kBlock == 0) blocks_.push_back(std::make_unique<RecordReadingAhead[]>(kBlock));
        RecordReadingAhead& out = blocks_[count_ / kBlock][count_ % kBlock];
        out = ReadListedRecord(records_, listed[count_], everyFile, filter_);
        if (everyFile && out.leftToCaller) records_.Image.Keep(listed[count_]);
    }
    return true;
}

RecordReadingAhead EarlyFileReadings::Take(size_t n) {
    std::unique_ptr<RecordReadingAhead[]>& block = blocks_[n / kBlock];
    RecordReadingAhead reading = std::move(block[n % kBlock]);
    // Taking the last reading frees its block even when part filled, so ReadSome must not append
    // to that block afterwards.
    if (n % kBlock == kBlock - 1 || n + 1 == count_) block.reset();
    return reading;
}

}  // namespace vantrel
