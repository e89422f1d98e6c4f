#pragma once
// A file being written by the restore: made new by its folder (see
// OutputFolder::CreateFile), written in order, closed. Errors come back in
// the system's own words.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vantrel::platform {

class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Takes over a file the caller has just made: a descriptor on Linux, a
    // HANDLE on Windows.
    static std::unique_ptr<OutputFile> Adopt(intptr_t handle);

    virtual bool Write(const void* data, size_t count, std::string* error) = 0;
    // Gives the file its times, as NTFS file times (100-nanosecond units since
    // 1601, UTC); a time of 0 or less is left as the system set it. The
    // creation time is kept where the system keeps one (Windows). Call after
    // the last write.
    virtual void SetTimes(int64_t created, int64_t modified, int64_t accessed) = 0;
    virtual bool Close(std::string* error) = 0;
};

}  // namespace vantrel::platform
