/*
 * Forwards the core's questions and messages to two borrowed boxes, turning UTF-8 text into
 * QString on the way. Inform returns once the user has closed the box, and both boxes must outlive
 * the adapter, which keeps only references.
 */
#pragma once
// The core's questions and messages, through the confirmation and information boxes.
#include "app/confirmation_box.h"
#include "app/information_box.h"
#include "frontend/user_prompt.h"

namespace vantrel::gui {

class GuiPrompt final : public UserPrompt {
public:
    GuiPrompt(InformationBox& information, ConfirmationBox& confirmation) : information_(information), confirmation_(confirmation) {}
    bool Confirm(const std::string& question) override { return confirmation_.Ask(QString::fromStdString(question)); }
    void Inform(const std::string& message) override { information_.ShowMessage(QString::fromStdString(message)); }

private:
    InformationBox& information_;
    ConfirmationBox& confirmation_;
};

}  // namespace vantrel::gui
