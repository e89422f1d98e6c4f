#pragma once
// What the drive opener does with one path it is given: it opens a block
// device for reading and nothing else. The path must name the device itself
// under /dev (no link, no "." or ".." part, nothing that could be read as an
// option); the node is checked before it is opened, so that opening it has no
// effect of its own (a character device such as a watchdog is never opened),
// and checked again after, so that a node swapped in between is not handed.
#include <string>

namespace vantrel::helper {

// The lexical rules above: empty when path keeps them, else why not.
std::string DrivePathRefusal(const std::string& path);

// An open read-only descriptor of the block device at path, or -1 with why
// not in *why.
int OpenDriveReadOnly(const std::string& path, std::string* why);

}  // namespace vantrel::helper
