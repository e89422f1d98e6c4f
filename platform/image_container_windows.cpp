// The Windows build reads raw and split raw images; the libraries for E01,
// VHD, VHDX and VMDK images are not part of it.
#include "platform/image_format.h"
#include "platform/split_raw_image.h"

namespace vantrel::platform {

std::unique_ptr<BlockDevice> OpenImageContainer(const std::string& path, ImageFormat format, std::string* error) {
    if (format == ImageFormat::SplitRaw) return OpenSplitRawImage(path, error);
    if (error)
        *error = std::string("this build of Vantrel does not read the ") + ImageFormatName(format) +
                 " format; convert it to a raw image first (for example with qemu-img convert or ewfexport)";
    return nullptr;
}

}  // namespace vantrel::platform
