#pragma once
// A file being written by the restore: created or truncated, written in order,
// closed. Errors come back in the system's own words.
#include <cstddef>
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
    virtual bool Close(std::string* error) = 0;
};

}  // namespace vantrel::platform
