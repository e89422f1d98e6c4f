// vantrel-open-drives: the one part of Vantrel that runs as root on Linux,
// started through pkexec by the desktop program when the system refuses it a
// drive. It opens each block device it is given for reading, and hands the
// open descriptors back over its standard output, which must be a socket of
// the program that started it (see platform/drive_handover.h). It reads
// nothing else, writes nothing, and ends when every path is answered.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "helper/open_drive.h"
#include "platform/drive_handover.h"

namespace {

constexpr int kAnswerSocket = STDOUT_FILENO;
constexpr int kMostPaths = 64;

bool AnswersToASocket() {
    int type = 0;
    socklen_t size = sizeof type;
    return ::getsockopt(kAnswerSocket, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_SEQPACKET;
}

}  // namespace

int main(int argc, char** argv) {
    if (!AnswersToASocket()) {
        std::fputs("vantrel-open-drives: opens drives for Vantrel, which starts it; "
                   "its standard output must be Vantrel's socket\n",
                   stderr);
        return 2;
    }
    if (argc - 1 > kMostPaths) {
        std::fprintf(stderr, "vantrel-open-drives: at most %d drives at a time\n", kMostPaths);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string why;
        const int fd = vantrel::helper::OpenDriveReadOnly(argv[i], &why);
        const bool sent = fd >= 0 ? vantrel::platform::SendHandedDrive(kAnswerSocket, fd)
                                  : vantrel::platform::SendDriveRefusal(kAnswerSocket, why);
        if (fd >= 0) ::close(fd);
        if (!sent) return 1;  // the program that asked has gone
    }
    return 0;
}
