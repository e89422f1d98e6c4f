#pragma once
// The records of the MFT image by record number. When the scan read the MFT
// by its own run list, record n lies at n times the record size; when it
// pieced the MFT together from probes, the records lie wherever their chunks
// fell, and each record's header (offset 0x2C) tells its number.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "scan/mft_image.h"
#include "format/mft_record.h"

namespace vantrel {

class MftRecordIndex {
public:
    // Record n at n times the record size.
    void UseRecordOrder();
    // Records where the image holds them, by the number in each header; the
    // first record of a number counts (overlapping chunks hold records twice).
    void ReadHeaders(const MftImage& image, uint32_t recordSize);
    // The same, for an image whose records pass by in pieces: StartHeaders,
    // then AddHeaders for the records between image bytes begin and end
    // while the image holds them, in image order; EndHeaders before the
    // first PositionOf.
    void StartHeaders();
    void AddHeaders(const MftImage& image, uint64_t begin, uint64_t end, uint32_t recordSize);
    void EndHeaders();

    // The image position of record number, or nullopt when the image holds
    // no such record.
    std::optional<uint64_t> PositionOf(uint64_t number, size_t imageSize, uint32_t recordSize) const;
    // The number of the record at an image position.
    uint64_t NumberAt(const MftImage& image, uint64_t position, uint32_t recordSize) const;

    // Notes an extension record under the base record it names: a file's
    // attribute list may have lost an entry (the Linux driver drops the last
    // one when it deletes a file) while the extension record still holds its
    // piece.
    void NoteExtension(uint64_t base, uint64_t number) { extensions_[base].push_back(number); }
    void ForgetExtensions() { extensions_.clear(); }
    // The numbers of the extension records that name base, none when none do.
    const std::vector<uint64_t>& ExtensionsOf(uint64_t base) const;

private:
    bool inRecordOrder_ = true;
    // Of each record number, the image position of its first record; sorted
    // by number once EndHeaders has run (16 bytes a record).
    struct NumberPosition {
        uint64_t number;
        uint64_t position;
    };
    std::vector<NumberPosition> positions_;
    std::unordered_map<uint64_t, std::vector<uint64_t>> extensions_;
};

// The MFT image with its record size and index: what a reading of a file that
// spans several records needs.
struct MftRecords {
    MftImage& Image;
    uint32_t RecordSize;
    const MftRecordIndex& Index;

    // The record at an image position (the survey put its fix-ups back);
    // nullptr when the position is not that of a record (the spare record at
    // the end is none).
    const unsigned char* At(uint64_t position) const;
    // Record number; nullptr when the image does not hold it or the bytes
    // there carry no record signature.
    const unsigned char* Find(uint64_t number) const;
    // The number of the record at a position.
    uint64_t NumberAt(uint64_t position) const { return Index.NumberAt(Image, position, RecordSize); }
};

// Asks the processor to bring the first KiB of a record (its header and
// usual attributes) into its cache, for a reading a few records later. The
// records a scan reads one after another lie far apart in an image of
// hundreds of MiB, and a walk through a record that is not cached waits for
// memory at every attribute.
inline void PrefetchRecord(const unsigned char* record, uint32_t recordSize) {
    const uint32_t bytes = std::min<uint32_t>(recordSize, 1024);
    for (uint32_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(record + offset);
}

}  // namespace vantrel
