#pragma once
// A folder the restore writes into, held open while files and folders are
// made in it. Everything below the folder the user chose is made by the
// restore itself, one part at a time relative to its parent's handle, so that
// no link, junction or mount point standing inside is ever followed: such an
// entry only takes its name away, and what would go there goes beside it.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/output_file.h"

namespace vantrel::platform {

enum class EntryOutcome {
    Made,     // a new folder or file
    Entered,  // folders only: an existing folder (a real one, no link, no mount point)
    Taken,    // something else stands at the name: a file, folder, link, FIFO or device
    TooLong,  // the target file system does not hold a name that long
    Failed,   // anything else, said in *error
};

class OutputFolder {
public:
    virtual ~OutputFolder() = default;

    // The folder the user chose, its path resolved once (links on the way to it
    // are followed, as the user chose them); made with its missing parents when
    // absent. nullptr with the reason in *error.
    static std::unique_ptr<OutputFolder> OpenChosen(const std::string& path, std::string* error);

    // The folder name inside this one: made, or entered when a real folder stands
    // there already. A link, junction, mount point or anything that is no folder
    // is never entered (Taken).
    virtual EntryOutcome OpenFolder(const std::string& name, std::unique_ptr<OutputFolder>* folder,
                                    std::string* error) = 0;
    // A new file name inside this one; never one that exists in any form (Taken).
    virtual EntryOutcome CreateFile(const std::string& name, std::unique_ptr<OutputFile>* file,
                                    std::string* error) = 0;

    // The longest name the folder's file system holds, counted by NameLength.
    virtual size_t NameLimit() const = 0;
    // A name's length as the file system counts it: bytes of UTF-8 on Linux,
    // UTF-16 units on Windows.
    static size_t NameLength(const std::string& name);

    // The folder's path, for messages and for the paths of what is written.
    const std::string& Path() const { return path_; }

protected:
    explicit OutputFolder(std::string path) : path_(std::move(path)) {}

private:
    std::string path_;
};

}  // namespace vantrel::platform
