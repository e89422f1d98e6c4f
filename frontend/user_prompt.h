#pragma once
// How the core asks its user a question or tells them something: the desktop
// program answers with its confirmation and information boxes, the command
// line with its terminal.
#include <string>

namespace vantrel {

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // True only for an explicit yes.
    virtual bool Confirm(const std::string& question) = 0;
    virtual void Inform(const std::string& message) = 0;
};

}  // namespace vantrel
