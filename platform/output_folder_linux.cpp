// Folders and files below the chosen folder are made with mkdirat/openat
// relative to the parent's descriptor; folders are entered with O_NOFOLLOW
// and O_DIRECTORY, files made with O_CREAT | O_EXCL | O_NOFOLLOW, so a link,
// FIFO, device or existing file is never opened, and a folder on another
// device (a mount point) is never entered.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/output_folder.h"
#include "platform/paths.h"

namespace vantrel::platform {
namespace {

std::string ErrorText(int code) { return std::strerror(code); }

class PosixOutputFolder final : public OutputFolder {
public:
    PosixOutputFolder(int fd, std::string path) : OutputFolder(std::move(path)), fd_(fd) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0) device_ = st.st_dev;
        const long limit = ::fpathconf(fd_, _PC_NAME_MAX);
        nameLimit_ = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
    }
    ~PosixOutputFolder() override { ::close(fd_); }

    EntryOutcome OpenFolder(const std::string& name, std::unique_ptr<OutputFolder>* folder,
                            std::string* error) override {
        bool made = ::mkdirat(fd_, name.c_str(), 0755) == 0;
        if (!made && errno != EEXIST) return Outcome(errno, error);
        const int child = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            // A link (ELOOP), or a file, FIFO or device (ENOTDIR) stands there.
            if (errno == ELOOP || errno == ENOTDIR) return EntryOutcome::Taken;
            return Outcome(errno, error);
        }
        struct stat st {};
        if (::fstat(child, &st) != 0 || st.st_dev != device_) {  // a mount point: another file system
            ::close(child);
            return EntryOutcome::Taken;
        }
        *folder = std::make_unique<PosixOutputFolder>(child, JoinPath(Path(), name));
        return made ? EntryOutcome::Made : EntryOutcome::Entered;
    }

    EntryOutcome CreateFile(const std::string& name, std::unique_ptr<OutputFile>* file, std::string* error) override {
        const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return Outcome(errno, error);
        *file = OutputFile::Adopt(fd);
        return EntryOutcome::Made;
    }

    size_t NameLimit() const override { return nameLimit_; }

private:
    static EntryOutcome Outcome(int code, std::string* error) {
        if (code == EEXIST) return EntryOutcome::Taken;
        if (code == ENAMETOOLONG) return EntryOutcome::TooLong;
        if (error) *error = ErrorText(code);
        return EntryOutcome::Failed;
    }

    int fd_;
    dev_t device_ = 0;
    size_t nameLimit_ = NAME_MAX;
};

}  // namespace

size_t OutputFolder::NameLength(const std::string& name) { return name.size(); }

std::unique_ptr<OutputFolder> OutputFolder::OpenChosen(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        if (error) *error = ErrorText(errno);
        return nullptr;
    }
    std::string real = resolved;
    std::free(resolved);
    const int fd = ::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = ErrorText(errno);
        return nullptr;
    }
    return std::make_unique<PosixOutputFolder>(fd, real);
}

}  // namespace vantrel::platform
