/*
 * Asks a yes-or-no question in a modal window that is reused from one question to the next. Ask
 * stores the link and its follow-up, runs the window and reads Answer, which starts as "No" and
 * becomes "Yes" only through YesClicked. Esc, the No button and Withdraw therefore all come back
 * as false.
 */
#include "app/confirmation_box.h"

#include <QKeyEvent>

namespace vantrel::gui {

ConfirmationBox::ConfirmationBox(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), skin::kPanelColour, 30}, "ConfirmationBox") {
    SetTitleText(app.Text("Messages", "Confirmation", "Confirmation"));
    InfoLabel = AddLabel("InfoLabel", QRect(18, 44, 284, 64), QString(), PixelFont("Arial", 12, true),
                         skin::kCaptionColour, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    LinkLabel = AddLink("LinkLabel", QPoint(18, 108), QString(), QColor(255, 255, 255), [this] { LinkClicked(); });
    LinkLabel->hide();
    AddButton("YesButton", QRect(47, 130, 106, 30), app.Text("Buttons", "Yes", "Yes"),
              [this] { YesClicked(); });
    AddButton("NoButton", QRect(167, 130, 106, 30), app.Text("Buttons", "No", "No"),
              [this] { NoClicked(); });
}

bool ConfirmationBox::Ask(const QString& question, const QString& link, std::function<QString()> follow) {
    link_ = link;
    // Replaced on each call, even by an empty one, so a follow-up from an earlier question cannot
    // run under this one.
    follow_ = std::move(follow);
    ShowWithLink(InfoLabel, question, LinkLabel, link_);
    CentreOver(nullptr);
    Answer = "No";
    exec();
    return Answer == "Yes";
}

void ConfirmationBox::showEvent(QShowEvent* event) {
    Answer = "No";
    SkinnedWindow::showEvent(event);
}

void ConfirmationBox::LinkClicked() {
    // With no follow-up a click does nothing; one that returns an empty text leaves the question
    // as it was.
    if (!follow_) return;
    const QString question = follow_();
    if (!question.isEmpty()) ShowWithLink(InfoLabel, question, LinkLabel, link_);
}

void ConfirmationBox::Withdraw() {
    if (!isVisible()) return;
    Answer = "No";
    // Ends the exec() inside Ask, which then returns false to its caller.
    reject();
}

void ConfirmationBox::YesClicked() {
    Answer = "Yes";
    accept();
}

}  // namespace vantrel::gui
