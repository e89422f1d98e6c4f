/*
 * Carries open descriptors and refusals as single socket messages. Both senders go through
 * SendMessage; the receiver checks the size, the status byte and the number of descriptors before
 * it gives anything out. Sending duplicates a descriptor, so the sender still has its own to
 * close. A received one is either handed to the caller or closed.
 */
#include "platform/drive_handover.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vantrel::platform {
namespace {

constexpr unsigned char kOpened = 0, kRefused = 1;

bool SendMessage(int socket, const std::vector<unsigned char>& bytes, int fd) {
    iovec part{const_cast<unsigned char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    ssize_t sent;
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which by default ends
    // the program.
    do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool SendHandedDrive(int socket, int fd) { return fd >= 0 && SendMessage(socket, {kOpened}, fd); }

bool SendDriveRefusal(int socket, const std::string& why) {
    std::vector<unsigned char> bytes{kRefused};
    // A reason of 250 bytes is cut to 200, which with the status byte makes 201, just the
    // receiver's buffer. A longer message would be truncated there and rejected.
    bytes.insert(bytes.end(), why.begin(), why.begin() + static_cast<std::ptrdiff_t>(std::min(why.size(), kMaxRefusalBytes)));
    return SendMessage(socket, bytes, -1);
}

std::optional<HandedDrive> ReceiveHandedDrive(int socket) {
    unsigned char bytes[1 + kMaxRefusalBytes];
    iovec part{bytes, sizeof bytes};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // Room for four descriptors though one is expected, so that surplus ones are seen and closed;
    // what does not fit sets MSG_CTRUNC.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    // Close-on-exec is set as the descriptor arrives, leaving no moment in which a program started
    // by another thread could inherit it.
    do got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    // Every descriptor that came, whatever the message; one is kept at most.
    std::vector<int> fds;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            for (size_t at = 0; CMSG_LEN(at + sizeof(int)) <= header->cmsg_len; at += sizeof(int)) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(header) + at, sizeof fd);
                fds.push_back(fd);
            }
    auto reject = [&fds]() -> std::optional<HandedDrive> {
        for (int fd : fds) ::close(fd);
        return std::nullopt;
    };
    // This comes before bytes[0] is looked at, which holds a status only if something was
    // received.
    if (got <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return reject();
    if (bytes[0] == kOpened && got == 1 && fds.size() == 1) return HandedDrive{fds[0], {}};
    if (bytes[0] == kRefused && fds.empty())
        return HandedDrive{-1, std::string(reinterpret_cast<const char*>(bytes + 1), static_cast<size_t>(got - 1))};
    return reject();
}

}  // namespace vantrel::platform
