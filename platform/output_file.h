#pragma once
// A file being written by the restore: created or truncated, written in order,
// closed. Errors come back in the system's own words.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vantrel::platform {

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Creates or truncates the file. A symbolic link standing at the path is
    // not followed (the open fails), so nothing is ever written outside the
    // folder the caller chose. nullptr on failure, with the reason in *error.
    static std::unique_ptr<OutputFile> Create(const std::string& path, std::string* error);

    virtual bool Write(const void* data, size_t count, std::string* error) = 0;
    // Gives the file its times, as NTFS file times (100-nanosecond units since
    // 1601, UTC); a time of 0 or less is left as the system set it. The
    // creation time is kept where the system keeps one (Windows). Call after
    // the last write.
    virtual void SetTimes(int64_t created, int64_t modified, int64_t accessed) = 0;
    virtual bool Close(std::string* error) = 0;
};

}  // namespace vantrel::platform
