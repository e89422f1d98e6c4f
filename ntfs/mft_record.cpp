/*
 * Supplies the image's memory and decodes single fields of a 1024-byte record. The field readers
 * take the offset of an attribute's header, such as WalkAttributes notes, and add the field's
 * place to it. They expect ApplyFixups to have run, since sector ends hold check values until
 * then.
 */
#include "ntfs/mft_record.h"

#include <cstdlib>
#include <new>

#include "platform/text_encoding.h"
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vantrel {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void* AllocateImageMemory(std::size_t bytes) {
    // malloc(0) may return null, which would be mistaken for a failure below.
    if (bytes == 0) bytes = 1;
#ifdef __linux__
    if (bytes >= 8 * kHugePage) {
        // aligned_alloc wants a multiple of the alignment, so 17 MiB becomes 18 MiB. Both branches
        // return memory that std::free accepts.
        std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages, ordinary pages serve
        return p;
    }
#endif
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeImageMemory(void* memory, std::size_t) noexcept { std::free(memory); }

void ApplyFixups(unsigned char* record) {
    uint32_t u = ReadU16(record + 4);
    uint32_t n = ReadU16(record + 6);
    // Entry 0 is the check value itself, so saved bytes start at entry 1, which belongs at bytes
    // 510 and 511; entry 2 goes to 1022 and 1023.
    for (uint32_t i = 1; i < n; ++i) {
        uint32_t source = u + 2 * i;
        uint32_t target = 512 * i - 2;
        if (source + 2 > kRecordSize || target + 2 > kRecordSize) break;
        record[target] = record[source];
        record[target + 1] = record[source + 1];
    }
}

std::optional<std::string> FileNameAt(const unsigned char* record, uint32_t f) {
    if (f + 0x5A > kRecordSize) return std::nullopt;
    uint32_t units = record[f + 0x58];
    // The length counts UTF-16 units, two bytes each.
    if (f + 0x5A + 2 * units > kRecordSize) return std::nullopt;
    return platform::NarrowFromUtf16Le(record + f + 0x5A, units);
}

std::optional<uint64_t> ParentNumberAt(const unsigned char* record, uint32_t f) {
    if (f + 0x1E > kRecordSize) return std::nullopt;
    return ReadU64(record + f + 0x18) & 0xFFFFFFFFFFFFull;
}

std::optional<int64_t> FileNameCreationTimeAt(const unsigned char* record, uint32_t f) {
    if (f + 0x28 > kRecordSize) return std::nullopt;
    return static_cast<int64_t>(ReadU64(record + f + 0x20));
}

std::optional<int64_t> CreationTimeAt(const unsigned char* record, uint32_t s) {
    if (s + 0x20 > kRecordSize) return std::nullopt;
    return static_cast<int64_t>(ReadU64(record + s + 0x18));
}

std::optional<DataSize> DataSizeAt(const unsigned char* record, uint32_t d) {
    if (d + 0x12 > kRecordSize) return std::nullopt;
    // A zero non-resident flag selects the short resident header, which has no field at 0x30.
    if (record[d + 8] == 0) return DataSize{true, ReadU16(record + d + 0x10)};
    if (d + 0x38 > kRecordSize) return std::nullopt;
    return DataSize{false, static_cast<int64_t>(ReadU64(record + d + 0x30))};
}

}  // namespace vantrel
