#pragma once
// A raw image split into numbered pieces (NAME.001, NAME.002, ...), read as one.
#include <memory>
#include <string>

#include "platform/block_device.h"

namespace vantrel::platform {

// Opens the pieces from firstPiece (NAME.001) on; nullptr, and why in *error,
// when a piece cannot be read or one is missing between others.
std::unique_ptr<BlockDevice> OpenSplitRawImage(const std::string& firstPiece, std::string* error);

}  // namespace vantrel::platform
