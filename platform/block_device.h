#pragma once
// One readable/writable disk: an image file, a block device, a Windows
// physical drive, or a buffer in memory. The sector layer above never knows
// which one it talks to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::platform {

enum class DeviceAccess { ReadOnly, WriteOnly };

class BlockDevice {
public:
    virtual ~BlockDevice() = default;
    // One synchronous read at a byte offset. True when the system reported the
    // read as done; a read that ends early at the end of the device still
    // counts as done (the caller's buffer keeps its zeros past that point).
    // A read that starts at or beyond the end of the device fails.
    // *delivered is the number of bytes read into the buffer.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) = 0;
    // One read of a few sectors around the system's cache, so that a failing
    // sector fails alone and not with the page around it; true when every
    // byte was read. Devices that cannot read around the cache read through it.
    virtual bool ReadUncached(uint64_t offset, void* buffer, size_t count) {
        size_t delivered = 0;
        return ReadAt(offset, buffer, count, &delivered) && delivered == count;
    }
    // One synchronous write at a byte offset; true when every byte was written.
    virtual bool WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
    // The device's size in bytes; nullopt when the system does not tell.
    virtual std::optional<uint64_t> ByteSize() const = 0;
    // The logical sector size the system reports for a disk; 0 for an image
    // file, whose sectors only its contents can tell.
    virtual uint32_t ReportedSectorSize() const { return 0; }
    // Where the stretch of bytes that may hold data begins at or after
    // offset, and where it ends: a sparse image file's holes read as zeros
    // and hold nothing, and a search may pass over them. A device that cannot
    // tell answers {offset, UINT64_MAX}; past the last data, {UINT64_MAX, UINT64_MAX}.
    struct DataStretch {
        uint64_t Begin, End;
    };
    virtual DataStretch DataFrom(uint64_t offset) const { return DataStretch{offset, UINT64_MAX}; }
};

// Opens a device or image file by path, sharing it with other readers and
// writers. Returns nullptr when it does not exist or cannot be opened with the
// requested access. Never creates a file.
std::unique_ptr<BlockDevice> OpenBlockDevice(const std::string& path, DeviceAccess access);

// Opens the image file an imaging run writes, for reading and writing: made
// when missing, kept as it is when present (a run goes on where the last
// stopped). Only a regular file; nullptr with the system's words in *error.
std::unique_ptr<BlockDevice> OpenImageOutput(const std::string& path, std::string* error);

// Whether opening the device for reading fails because the system refuses it
// to this user (not root on Linux; no administrator rights on Windows).
bool DeviceAccessDenied(const std::string& path);

}  // namespace vantrel::platform
