/*
 * Answers what a look at one base record's own attributes may leave open: the name, parent and
 * size of a file spread over several records, and the raw units of a name that UTF-8 cannot carry.
 * The spread readings start from the base record's position and gather the other records through
 * the index, with the volume passed along.
 */
#include "scan/record_reading.h"

#include "scan/file_data.h"
#include "scan/file_records.h"
#include "platform/text_encoding.h"

namespace vantrel {

std::string UnpairedNameUnitsHex(const MftRecords& mft, const FoundFile& file) {
    // Only a name showing U+FFFD can hold a lone half of a pair.
    if (file.Name.find("\xEF\xBF\xBD") == std::string::npos) return {};
    const MftImage::RecordsInUse inUse(mft.Image);
    const unsigned char* record = mft.At(file.RecordPosition);
    if (!record) return {};
    std::string hex;
    ForEachAttribute(record, mft.RecordSize, [&](uint32_t a) {
        if (record[a] != kFileNameType || a + 0x5A > mft.RecordSize) return true;
        const uint32_t units = record[a + 0x58];
        const unsigned char* name = record + a + 0x5A;
        // A record may hold several names; only the one whose conversion gives the listed name
        // again is wanted. The length byte is checked against the record's end before any unit is
        // read.
        if (a + 0x5A + 2 * units > mft.RecordSize || !platform::HasUnpairedSurrogate(name, units) ||
            platform::Utf8FromUtf16Le(name, units) != file.Name)
            return true;
        static constexpr char kDigits[] = "0123456789abcdef";
        // Bytes go out in stored order: a lone unit D800 lies as 00 D8 and gives "00d8".
        for (uint32_t i = 0; i < 2 * units; ++i) {
            hex += kDigits[name[i] >> 4];
            hex += kDigits[name[i] & 15];
        }
        return false;
    });
    return hex;
}

std::optional<SpreadName> ReadSpreadName(const MftRecords& mft, PartitionReader* volume, uint64_t position) {
    const unsigned char* base = mft.At(position);
    if (!base) return std::nullopt;
    const FileRecordSet set = RecordsOfFile(mft, base, mft.NumberAt(position), volume);
    for (const unsigned char* record : set.Records) {
        AttributeSpots spots;
        WalkAttributes(record, mft.RecordSize, spots, [] { return true; });
        if (spots.FileName == 0) continue;
        std::optional<std::string> name = FileNameAt(record, mft.RecordSize, spots.FileName);
        std::optional<uint64_t> parent = ParentReferenceAt(record, mft.RecordSize, spots.FileName);
        // A name that cannot be read whole does not end the search; a later record may hold
        // another.
        if (!name || !parent) continue;
        return SpreadName{std::move(*name), *parent, FileNameTimesAt(record, mft.RecordSize, spots.FileName)};
    }
    return std::nullopt;
}

std::optional<SpreadFile> ReadSpreadFile(const MftRecords& mft, PartitionReader* volume, uint64_t position) {
    FileData data;
    if (!DecodeFileData(mft, position, volume, data, nullptr) || !data.HasData) return std::nullopt;
    SpreadFile spread;
    // May stay empty while the size is good: ReadFileRecord then lists a deleted file by its
    // record number.
    spread.Name = ReadSpreadName(mft, volume, position);
    spread.Size = data.Size;
    return spread;
}

}  // namespace vantrel
