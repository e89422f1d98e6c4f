#pragma once
// A user who answers the questions from a script and remembers what was said.
#include <deque>
#include <string>
#include <vector>

#include "frontend/user_prompt.h"

namespace vantrel::test {

class ScriptedPrompt final : public UserPrompt {
public:
    explicit ScriptedPrompt(std::deque<bool> answers = {}) : answers_(std::move(answers)) {}
    bool Confirm(const std::string& question) override {
        questions.push_back(question);
        if (answers_.empty()) return false;
        bool a = answers_.front();
        answers_.pop_front();
        return a;
    }
    void Inform(const std::string& message) override { messages.push_back(message); }

    std::vector<std::string> questions;
    std::vector<std::string> messages;

private:
    std::deque<bool> answers_;
};

}  // namespace vantrel::test
