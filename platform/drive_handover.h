#pragma once
// How the drive opener (a small program that runs as root) hands open
// drives to the program that asked: over a Unix socket, one message for each
// path asked for, in the order asked. A message is a status byte, then either
// the open descriptor as SCM_RIGHTS (status 0) or why the path was refused, in
// at most kMaxRefusalBytes bytes of text (status 1). The socket is a
// SOCK_SEQPACKET one, which keeps messages apart. Linux only.
#include <cstddef>
#include <optional>
#include <string>

namespace vantrel::platform {

inline constexpr size_t kMaxRefusalBytes = 200;

// False when the message could not be sent whole.
bool SendHandedDrive(int socket, int fd);
bool SendDriveRefusal(int socket, const std::string& why);

struct HandedDrive {
    int Fd = -1;          // open for reading only; the receiver owns it
    std::string Refusal;  // why not, when Fd is -1
};

// The next message; nullopt at the end of the stream, or when a message does
// not keep to the form above (any descriptor it carried is closed).
std::optional<HandedDrive> ReceiveHandedDrive(int socket);

}  // namespace vantrel::platform
