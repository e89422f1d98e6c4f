// Expert Witness, VHD, VHDX and VMDK images through the libyal libraries
// (libewf, libvhdi, libvmdk), read-only.
#include <libewf.h>
#include <libvhdi.h>
#include <libvmdk.h>

#include <cstring>

#include "platform/image_format.h"
#include "platform/split_raw_image.h"

namespace vantrel::platform {
namespace {

// The first line of a libyal error, or the fallback.
template <class Error, class Sprint, class Free>
std::string Describe(Error* error, Sprint sprint, Free free, const std::string& fallback) {
    // A null error means the library gave no detail, as when a call succeeded but its result was
    // unusable.
    if (!error) return fallback;
    char text[512] = {};
    sprint(error, text, sizeof text);
    // This clears only the local copy of the pointer; the caller's own still holds the freed
    // address and must not be used again.
    free(&error);
    std::string line(text);
    // Without a line break find gives npos, and substr then keeps the whole text.
    line = line.substr(0, line.find('\n'));
    return line.empty() ? fallback : fallback + " (" + line + ")";
}

// Owns an open libewf handle from construction on: the destructor closes it before freeing it, so
// nobody else may do either. Calls pass no error pointer, so a failure shows only in the return
// value.
class EwfDevice final : public BlockDevice {
public:
    explicit EwfDevice(libewf_handle_t* handle) : handle_(handle) {}
    ~EwfDevice() override {
        libewf_handle_close(handle_, nullptr);
        libewf_handle_free(&handle_, nullptr);
    }
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        *delivered = 0;
        const ssize_t got = libewf_handle_read_random(handle_, buffer, count, static_cast<off64_t>(offset), nullptr);
        if (got < 0) return false;
        *delivered = static_cast<size_t>(got);
        // Zero bytes for a non-empty request, as past the end, is a failure, but a short read is a
        // success. If 512 bytes are asked for and 100 come, the result is true with *delivered at
        // 100, so callers must check the count.
        return got > 0 || count == 0;
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    std::optional<uint64_t> ByteSize() const override {
        size64_t size = 0;
        if (libewf_handle_get_media_size(handle_, &size, nullptr) != 1) return std::nullopt;
        return size;
    }
    uint32_t ReportedSectorSize() const override {
        uint32_t bytes = 0;
        // Zero tells the caller that the library reported no sector size.
        return libewf_handle_get_bytes_per_sector(handle_, &bytes, nullptr) == 1 ? bytes : 0;
    }

private:
    libewf_handle_t* handle_;
};

// Opens in three stages: find all segment files from the one given, open them as one set, then
// check that the set has a size and is complete. Each failing path releases the handle here; only
// success passes it to an EwfDevice.
std::unique_ptr<BlockDevice> OpenEwf(const std::string& path, std::string* error) {
    libewf_error_t* e = nullptr;
    char** names = nullptr;
    int count = 0;
    if (libewf_glob(path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &names, &count, &e) != 1) {
        *error = Describe(e, libewf_error_sprint, libewf_error_free, "cannot find the segments of the E01 image");
        return nullptr;
    }
    libewf_handle_t* handle = nullptr;
    // The && keeps the open from running on a handle that was never made.
    bool opened = libewf_handle_initialize(&handle, &e) == 1 &&
                  libewf_handle_open(handle, names, count, LIBEWF_OPEN_READ, &e) == 1;
    // The list of names is needed only for the open, and is freed whether or not that worked.
    libewf_glob_free(names, count, nullptr);
    size64_t size = 0;
    // An image of size zero counts as not opened. The handle is closed here and freed in the
    // common failure branch below.
    if (opened && (libewf_handle_get_media_size(handle, &size, &e) != 1 || size == 0)) {
        libewf_handle_close(handle, nullptr);
        opened = false;
    }
    // The last segment closes the set; without it (a segment missing, a
    // file cut short) the library calls the segment files corrupted.
    if (opened && libewf_handle_segment_files_corrupted(handle, nullptr) != 0) {
        libewf_handle_close(handle, nullptr);
        libewf_handle_free(&handle, nullptr);
        *error = "the E01 image is incomplete: a segment is missing or a segment file is cut short";
        return nullptr;
    }
    if (!opened) {
        *error = Describe(e, libewf_error_sprint, libewf_error_free,
                          "the E01 image is damaged or a segment is missing");
        if (handle) libewf_handle_free(&handle, nullptr);
        return nullptr;
    }
    return std::make_unique<EwfDevice>(handle);
}

// The same contract as EwfDevice over a libvhdi file, for both VHD and VHDX: it owns the file,
// refuses writes, and reports short reads through *delivered.
class VhdiDevice final : public BlockDevice {
public:
    explicit VhdiDevice(libvhdi_file_t* file) : file_(file) {}
    ~VhdiDevice() override {
        libvhdi_file_close(file_, nullptr);
        libvhdi_file_free(&file_, nullptr);
    }
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        *delivered = 0;
        const ssize_t got = libvhdi_file_read_buffer_at_offset(file_, buffer, count, static_cast<off64_t>(offset), nullptr);
        if (got < 0) return false;
        *delivered = static_cast<size_t>(got);
        return got > 0 || count == 0;
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    std::optional<uint64_t> ByteSize() const override {
        size64_t size = 0;
        if (libvhdi_file_get_media_size(file_, &size, nullptr) != 1) return std::nullopt;
        return size;
    }
    uint32_t ReportedSectorSize() const override {
        uint32_t bytes = 0;
        return libvhdi_file_get_bytes_per_sector(file_, &bytes, nullptr) == 1 ? bytes : 0;
    }

private:
    libvhdi_file_t* file_;
};

std::unique_ptr<BlockDevice> OpenVhdi(const std::string& path, std::string* error) {
    libvhdi_error_t* e = nullptr;
    libvhdi_file_t* file = nullptr;
    if (libvhdi_file_initialize(&file, &e) != 1 || libvhdi_file_open(file, path.c_str(), LIBVHDI_OPEN_READ, &e) != 1) {
        *error = Describe(e, libvhdi_error_sprint, libvhdi_error_free, "the VHD or VHDX image is damaged");
        // The pointer is still null when the initialization itself failed, and then there is
        // nothing to free.
        if (file) libvhdi_file_free(&file, nullptr);
        return nullptr;
    }
    uint32_t type = 0;
    // A differencing image holds only the blocks changed against its parent, so read alone it
    // would give wrong contents. If the type cannot be read, the image is accepted.
    if (libvhdi_file_get_disk_type(file, &type, nullptr) == 1 && type == LIBVHDI_DISK_TYPE_DIFFERENTIAL) {
        *error = "a differencing VHD or VHDX image needs its parent; open the parent image, or merge them first";
        libvhdi_file_close(file, nullptr);
        libvhdi_file_free(&file, nullptr);
        return nullptr;
    }
    return std::make_unique<VhdiDevice>(file);
}

// The same contract again over a libvmdk handle, except that the sector size is fixed instead of
// asked for.
class VmdkDevice final : public BlockDevice {
public:
    explicit VmdkDevice(libvmdk_handle_t* handle) : handle_(handle) {}
    ~VmdkDevice() override {
        libvmdk_handle_close(handle_, nullptr);
        libvmdk_handle_free(&handle_, nullptr);
    }
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        *delivered = 0;
        const ssize_t got =
            libvmdk_handle_read_buffer_at_offset(handle_, buffer, count, static_cast<off64_t>(offset), nullptr);
        if (got < 0) return false;
        *delivered = static_cast<size_t>(got);
        return got > 0 || count == 0;
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    std::optional<uint64_t> ByteSize() const override {
        size64_t size = 0;
        if (libvmdk_handle_get_media_size(handle_, &size, nullptr) != 1) return std::nullopt;
        return size;
    }
    uint32_t ReportedSectorSize() const override { return 512; }  // VMDK counts in 512-byte sectors

private:
    libvmdk_handle_t* handle_;
};

std::unique_ptr<BlockDevice> OpenVmdk(const std::string& path, std::string* error) {
    libvmdk_error_t* e = nullptr;
    libvmdk_handle_t* handle = nullptr;
    // The handle open reads the image's description; the extent files with the sectors are opened
    // by a separate call, which must come after it.
    if (libvmdk_handle_initialize(&handle, &e) != 1 || libvmdk_handle_open(handle, path.c_str(), LIBVMDK_OPEN_READ, &e) != 1 ||
        libvmdk_handle_open_extent_data_files(handle, &e) != 1) {
        *error = Describe(e, libvmdk_error_sprint, libvmdk_error_free, "the VMDK image is damaged or an extent is missing");
        if (handle) {
            // The extent step can fail with the handle already open, so it is closed before it is
            // freed.
            libvmdk_handle_close(handle, nullptr);
            libvmdk_handle_free(&handle, nullptr);
        }
        return nullptr;
    }
    return std::make_unique<VmdkDevice>(handle);
}

// A container whose libraries open it may still lack its end: a truncated
// file, a missing segment. Its first and last sectors must read.
bool ReadsEndToEnd(BlockDevice& device) {
    std::optional<uint64_t> size = device.ByteSize();
    // The minimum of 512 keeps the subtraction below from wrapping around. With 1048576 bytes the
    // second read starts at 1048064; with exactly 512 both reads take the same sector.
    if (!size || *size < 512) return false;
    unsigned char sector[512];
    size_t got = 0;
    // The count is compared as well, since ReadAt also returns true for a short read.
    return device.ReadAt(0, sector, sizeof sector, &got) && got == sizeof sector &&
           device.ReadAt(*size - sizeof sector, sector, sizeof sector, &got) && got == sizeof sector;
}

}  // namespace

// Picks the opener by format and puts every device it yields, split raw included, through the same
// end check. The openers write to a local text, so error may be null here, and *error is left
// untouched on success.
std::unique_ptr<BlockDevice> OpenImageContainer(const std::string& path, ImageFormat format, std::string* error) {
    std::string why;
    std::unique_ptr<BlockDevice> device;
    switch (format) {
        case ImageFormat::Raw: why = "not a container"; break;
        case ImageFormat::SplitRaw: device = OpenSplitRawImage(path, &why); break;
        case ImageFormat::Ewf: device = OpenEwf(path, &why); break;
        case ImageFormat::Vhd:
        case ImageFormat::Vhdx: device = OpenVhdi(path, &why); break;
        case ImageFormat::Vmdk: device = OpenVmdk(path, &why); break;
    }
    if (device && !ReadsEndToEnd(*device)) {
        // Dropping the device closes the image and makes the failure branch below report the new
        // reason.
        device.reset();
        why = "the image ends early: the file is truncated or a segment is missing";
    }
    if (!device && error) *error = why;
    return device;
}

}  // namespace vantrel::platform
