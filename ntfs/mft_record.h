#pragma once
// One 1024-byte MFT record as it stands in MFTImage: the signature, the
// update sequence fix-up, the walk over attribute headers and the fields the
// scan reads. Every read stays inside the record's 1024 bytes; a field that
// would reach past them is reported missing, never read.
#include <cstdint>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr uint32_t kRecordSize = 1024;
inline constexpr uint32_t kRootFolderRecord = 5;

// Memory for a large image: on Linux in huge pages where the system allows,
// so that filling hundreds of MiB does not fault page by page.
void* AllocateImageMemory(std::size_t bytes);
void FreeImageMemory(void* memory, std::size_t bytes) noexcept;

// An allocator that leaves new bytes as they come: the image is filled by
// reads and zeroed only where nothing was read, never twice.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateImageMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeImageMemory(p, n * sizeof(T)); }
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The in-memory copy of the MFT chunks, back to back, followed by 1024 zero
// bytes. A record position is a byte offset into it, a multiple of 1024.
using MftImage = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// Attribute offsets from the record's first byte, 0 when absent.
struct AttributeSpots {
    uint32_t StandardInformation = 0;  // 0x10
    uint32_t FileName = 0;             // 0x30
    uint32_t Data = 0;                 // 0x80
    uint32_t IndexRoot = 0;            // 0x90
    uint32_t IndexAllocation = 0;      // 0xA0

    bool IsFolder() const { return IndexRoot != 0 || IndexAllocation != 0; }
};

inline uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t ReadU64(const unsigned char* p) { return ReadU32(p) | static_cast<uint64_t>(ReadU32(p + 4)) << 32; }

// The first two bytes are "FI"; nothing else of the header is checked.
inline bool HasRecordSignature(const unsigned char* record) { return record[0] == 0x46 && record[1] == 0x49; }

// Puts the saved update sequence entries back at the end of each 512-byte
// sector. Entries whose source or target lies outside the record are skipped.
// Applying it twice gives the same bytes as applying it once.
void ApplyFixups(unsigned char* record);

// The 32-bit record number at header offset 0x2C.
inline uint32_t RecordNumber(const unsigned char* record) { return ReadU32(record + 0x2C); }
// The low byte of the header flags: bit 0 in use, bit 1 directory.
inline uint8_t RecordFlags(const unsigned char* record) { return record[0x16]; }

// Walks the attribute headers from the first attribute, noting the last
// attribute of each tracked type, until the end marker or an attribute whose
// type byte is above 0xA0. step() runs before each attribute; when it answers
// false the walk is abandoned. Also abandoned: a first attribute outside the
// record, a header that does not fit in the record, a length of 0 on any
// attribute but the end marker. Returns true when complete.
template <class Step>
bool WalkAttributes(const unsigned char* record, AttributeSpots& spots, Step&& step) {
    uint32_t a = ReadU16(record + 0x14);
    if (a >= kRecordSize) return false;
    spots = {};
    while (true) {
        if (!step()) return false;
        if (a + 8 > kRecordSize) return false;
        uint8_t type = record[a];
        // The end marker (type 0xFFFFFFFF) ends the walk whatever follows it:
        // Windows leaves stray bytes there, the Linux driver zeros, and the
        // records of both are sound.
        if (ReadU32(record + a) == 0xFFFFFFFFu) return true;
        uint16_t length = ReadU16(record + a + 4);
        if (length == 0) return false;
        switch (type) {
            case 0x10: spots.StandardInformation = a; break;
            case 0x30: spots.FileName = a; break;
            case 0x80: spots.Data = a; break;
            case 0x90: spots.IndexRoot = a; break;
            case 0xA0: spots.IndexAllocation = a; break;
            default: break;
        }
        a += length;
        if (type > 0xA0) return true;
    }
}

// $FILE_NAME at offset f: the name (narrow text), or nullopt when it runs past the record.
std::optional<std::string> FileNameAt(const unsigned char* record, uint32_t f);
// $FILE_NAME at offset f: the 48-bit record number of the parent folder.
std::optional<uint64_t> ParentNumberAt(const unsigned char* record, uint32_t f);
// $FILE_NAME at offset f: the creation time stored in the name attribute.
std::optional<int64_t> FileNameCreationTimeAt(const unsigned char* record, uint32_t f);
// $STANDARD_INFORMATION at offset s: the creation time (UTC file time).
std::optional<int64_t> CreationTimeAt(const unsigned char* record, uint32_t s);

struct DataSize {
    bool Resident = false;
    int64_t Size = 0;
};
// $DATA at offset d: residency and size (16-bit resident length, or the
// 64-bit real size of non-resident data).
std::optional<DataSize> DataSizeAt(const unsigned char* record, uint32_t d);

}  // namespace vantrel
