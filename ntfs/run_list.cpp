/*
 * Decodes single runs of an NTFS run list and converts runs to and from their text lines.
 * ReadRunField only reports the signed offset from the previous run; DecodeRunList adds it up to a
 * cluster number. ParseRunLine accepts what FormatRunLine writes.
 */
#include "ntfs/run_list.h"

#include <charconv>

namespace vantrel {

RunField ReadRunField(const unsigned char* record, uint32_t r, uint32_t limit) {
    RunField f;
    if (r >= limit) return RunField{0, true};
    uint8_t header = record[r];
    uint32_t lengthBytes = header & 0x0F, offsetBytes = header >> 4;
    if (header == 0 || lengthBytes == 0) return RunField{0, true};
    f.Bytes = 1 + lengthBytes + offsetBytes;
    if (r + f.Bytes > limit) return RunField{0, true};

    // The length is unsigned; one that does not fit in a signed 32-bit count
    // (8 TiB of clusters, more than any disk this program can address) counts as 0.
    uint64_t length = 0;
    bool fits = true;
    for (uint32_t i = 0; i < lengthBytes; ++i) {
        uint8_t b = record[r + 1 + i];
        if (i < 8) length |= static_cast<uint64_t>(b) << (8 * i);
        if (i >= 4 && b != 0) fits = false;
    }
    // A run with an unusable length is still returned, so that the caller adds its offset and
    // later runs keep their right clusters.
    f.Length = (fits && length <= 0x7FFFFFFF) ? static_cast<int32_t>(length) : 0;

    f.HasOffset = offsetBytes != 0;
    if (f.HasOffset) {
        // Two's complement over offsetBytes bytes; only the low 32 bits matter.
        uint64_t value = 0;
        for (uint32_t i = 0; i < offsetBytes && i < 8; ++i)
            value |= static_cast<uint64_t>(record[r + 1 + lengthBytes + i]) << (8 * i);
        // The top bit of the last offset byte is the sign. For the bytes 11 04 F0 the length is 4,
        // and the offset 0xF0 is extended with ones to -16.
        if (offsetBytes < 8 && (record[r + lengthBytes + offsetBytes] & 0x80)) value |= ~0ull << (8 * offsetBytes);
        f.OffsetLow32 = static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    return f;
}

std::string FormatRunLine(const DataRun& run) {
    return (run.Sparse ? std::string(kSparseRunMark) : std::to_string(run.Lcn)) + "=" + std::to_string(run.Length);
}

std::optional<DataRun> ParseRunLine(const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    DataRun run;
    auto number = [](const std::string& text, int32_t& out) {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole text must be a number that fits 32 bits: "12x" and an empty text both fail.
        return ec == std::errc{} && p == text.data() + text.size();
    };
    std::string first = line.substr(0, eq);
    if (first == kSparseRunMark) run.Sparse = true;
    else if (!number(first, run.Lcn)) return std::nullopt;
    if (!number(line.substr(eq + 1), run.Length)) return std::nullopt;
    return run;
}

}  // namespace vantrel
