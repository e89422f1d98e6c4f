/*
 * Serves block reads and writes by copying from and to a shared byte vector; reads need a ReadOnly
 * device, writes a WriteOnly one. As the vector is shared, what one device writes can be read
 * through another opened on the same disk. Neither path changes its size.
 */
#include "platform/memory_device.h"

#include <algorithm>
#include <cstring>

namespace vantrel::platform {
namespace {

class MemoryDevice final : public BlockDevice {
public:
    MemoryDevice(MemoryDisk disk, DeviceAccess access) : disk_(std::move(disk)), access_(access) {}

    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        *delivered = 0;
        if (access_ != DeviceAccess::ReadOnly) return false;
        if (count == 0) return true;
        // A read that starts inside is cut at the end instead: offset 90 of 100 with count 20
        // delivers 10.
        if (offset >= disk_->size()) return false;
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, disk_->size() - offset));
        std::memcpy(buffer, disk_->data() + offset, n);
        *delivered = n;
        return true;
    }

    bool WriteAt(uint64_t offset, const void* buffer, size_t count) override {
        if (access_ != DeviceAccess::WriteOnly) return false;
        // Subtracting avoids the wrap offset + count could have; a write that does not fit whole
        // copies nothing.
        if (offset > disk_->size() || disk_->size() - offset < count) return false;
        std::memcpy(disk_->data() + offset, buffer, count);
        return true;
    }

    std::optional<uint64_t> ByteSize() const override { return disk_->size(); }

private:
    MemoryDisk disk_;
    DeviceAccess access_;
};

}  // namespace

std::unique_ptr<BlockDevice> OpenMemoryDevice(MemoryDisk disk, DeviceAccess access) {
    if (!disk) return nullptr;
    return std::make_unique<MemoryDevice>(std::move(disk), access);
}

}  // namespace vantrel::platform
