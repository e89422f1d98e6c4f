/*
 * Tells a disk image's format by comparing signatures at the start of the file, then near its end,
 * and last by looking for sibling pieces. The first match wins, and a file that matches nothing,
 * or cannot be read, counts as raw.
 */
#include "platform/image_format.h"
#include "platform/native_path.h"
#include "platform/paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vantrel::platform {

namespace {

// Compares by length, not as text, because some signatures contain a zero byte. The caller must
// first make sure that many bytes were read.
bool StartsWith(const unsigned char* bytes, const char* magic, size_t length) {
    return std::memcmp(bytes, magic, length) == 0;
}

}  // namespace

ImageFormat DetectImageFormat(const std::string& path) {
    std::ifstream in(NativePath(path), std::ios::binary);
    unsigned char head[64] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<size_t>(in.gcount());
    if (got >= 8 && (StartsWith(head, "EVF\x09\x0D\x0A\xFF\x00", 8) || StartsWith(head, "EVF2\x0D\x0A\x81\x00", 8)))
        return ImageFormat::Ewf;
    if (got >= 8 && StartsWith(head, "vhdxfile", 8)) return ImageFormat::Vhdx;
    if (got >= 8 && StartsWith(head, "conectix", 8)) return ImageFormat::Vhd;  // a dynamic VHD's header copy
    if (got >= 4 && (StartsWith(head, "KDMV", 4) || StartsWith(head, "COWD", 4))) return ImageFormat::Vmdk;
    if (got >= 21 && StartsWith(head, "# Disk DescriptorFile", 21)) return ImageFormat::Vmdk;
    // A fixed VHD carries its footer in its last 512 bytes only.
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(NativePath(path), ec);
    if (!ec && size >= 512) {
        unsigned char footer[8] = {};
        // A stream left in a failed state would ignore the seek, so its flags are reset first. For
        // a file of 10240 bytes the footer is read at 9728.
        in.clear();
        in.seekg(static_cast<std::streamoff>(size - 512));
        in.read(reinterpret_cast<char*>(footer), sizeof footer);
        if (in.gcount() == 8 && StartsWith(footer, "conectix", 8)) return ImageFormat::Vhd;
    }
    // NAME.001 with later pieces beside it (NAME.002, ...): the first of a split raw image.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".001") == 0) {
        // For "disk.001" the base is "disk", and any one of "disk.002" to "disk.009" is enough,
        // even with a gap before it.
        const std::string base = path.substr(0, path.size() - 4);
        for (const char* later : {".002", ".003", ".004", ".005", ".006", ".007", ".008", ".009"})
            if (FileExists(base + later)) return ImageFormat::SplitRaw;
    }
    return ImageFormat::Raw;
}

const char* ImageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Raw: return "raw image";
        case ImageFormat::SplitRaw: return "split raw image";
        case ImageFormat::Ewf: return "Expert Witness (E01) image";
        case ImageFormat::Vhd: return "VHD image";
        case ImageFormat::Vhdx: return "VHDX image";
        case ImageFormat::Vmdk: return "VMDK image";
    }
    // Reached only by a value outside the enumeration.
    return "image";
}

}  // namespace vantrel::platform
