#pragma once
// Disk images kept in a container rather than as raw sectors, told by their
// contents, never by their names: Expert Witness (E01, Ex01), VHD, VHDX, VMDK,
// and raw images split into numbered pieces (NAME.001, NAME.002, ...).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/block_device.h"

namespace vantrel::platform {

enum class ImageFormat { Raw, SplitRaw, Ewf, Vhd, Vhdx, Vmdk };

// The format of the file at path, from its first bytes (and a VHD's footer at
// its end), or from the pieces beside a ".001" file.
ImageFormat DetectImageFormat(const std::string& path);
const char* ImageFormatName(ImageFormat format);

// A read-only device over a container; nullptr, and why in *error, when the
// container cannot be opened (a missing segment, a damaged header, a format
// this build reads no images of). Writes to it always fail.
std::unique_ptr<BlockDevice> OpenImageContainer(const std::string& path, ImageFormat format, std::string* error);

}  // namespace vantrel::platform
