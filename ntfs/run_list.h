#pragma once
// The run list of a non-resident $DATA attribute, decoded into lines
// "LCN=length" (for instance 786432=16): the first cluster of each run and its
// length in clusters, both as signed 32-bit decimal numbers. A sparse run (a
// run with no offset field) has no clusters on the disk; its line is
// "sparse=length", a form no cluster number can take, and decoding goes on
// after it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kSparseRunMark = "sparse";

struct DataRun {
    int32_t Lcn = 0;
    int32_t Length = 0;  // clusters
    bool Sparse = false;
};

// Decodes the run list at record[offset]; it ends at a header byte 0, at a run
// whose length field has 0 bytes, or where a run would reach past limit (the
// record's end). pump runs before each run.
template <class Pump>
std::vector<std::string> DecodeRunList(const unsigned char* record, uint32_t offset, uint32_t limit, Pump&& pump);

std::string FormatRunLine(const DataRun& run);
// Reads a line back; nullopt for a line that is not of either form.
std::optional<DataRun> ParseRunLine(const std::string& line);

// One run's header and fields at record[r]: its byte size and the run, or
// nullopt when the list ends there.
struct RunField {
    uint32_t Bytes = 0;
    bool End = false;
    bool HasOffset = false;
    int32_t OffsetLow32 = 0;  // low 32 bits of the signed offset
    int32_t Length = 0;
};
RunField ReadRunField(const unsigned char* record, uint32_t r, uint32_t limit);

template <class Pump>
std::vector<std::string> DecodeRunList(const unsigned char* record, uint32_t offset, uint32_t limit, Pump&& pump) {
    std::vector<std::string> lines;
    int32_t lcn = 0;
    uint32_t r = offset;
    while (true) {
        pump();
        RunField f = ReadRunField(record, r, limit);
        if (f.End) break;
        if (f.HasOffset) {
            lcn = static_cast<int32_t>(static_cast<uint32_t>(lcn) + static_cast<uint32_t>(f.OffsetLow32));
            lines.push_back(FormatRunLine(DataRun{lcn, f.Length, false}));
        } else {
            lines.push_back(FormatRunLine(DataRun{0, f.Length, true}));
        }
        r += f.Bytes;
    }
    return lines;
}

}  // namespace vantrel
