#pragma once
// The run list of a non-resident attribute: where each stretch of the
// attribute's clusters lies on the volume. A sparse run (one with no offset
// field) has no clusters on the volume and reads as zeros; decoding goes on
// after it.
#include <cstdint>
#include <vector>

namespace vantrel {

struct DataRun {
    int64_t Lcn = 0;      // first cluster on the volume; meaningless for a sparse run
    uint64_t Length = 0;  // clusters
    bool Sparse = false;
};

using RunList = std::vector<DataRun>;

// One run's header and fields at bytes[r]: its byte size and fields, or End
// when the list ends there (a header byte 0, a length field of 0 bytes, or a
// run that would reach past limit).
struct RunField {
    uint32_t Bytes = 0;
    bool End = false;
    bool HasOffset = false;
    int64_t Offset = 0;   // signed, from the previous run's first cluster
    uint64_t Length = 0;  // 0 when the length does not fit in 63 bits
};
RunField ReadRunField(const unsigned char* bytes, uint32_t r, uint32_t limit);

// Decodes the run list at bytes[offset] up to limit (the record's end).
// pump runs before each run.
template <class Pump>
RunList DecodeRunList(const unsigned char* bytes, uint32_t offset, uint32_t limit, Pump&& pump) {
    RunList runs;
    uint64_t lcn = 0;  // wraps as the disk's two's complement arithmetic does
    for (uint32_t r = offset;;) {
        pump();
        RunField f = ReadRunField(bytes, r, limit);
        if (f.End) break;
        if (f.HasOffset) {
            lcn += static_cast<uint64_t>(f.Offset);
            runs.push_back(DataRun{static_cast<int64_t>(lcn), f.Length, false});
        } else {
            runs.push_back(DataRun{0, f.Length, true});
        }
        r += f.Bytes;
    }
    return runs;
}

}  // namespace vantrel
