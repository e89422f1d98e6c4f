/*
 * Builds a small modal box with a message, an optional link and a Close button; ShowMessage fills
 * it and blocks in exec() until a click or key accepts it.
 */
#include "app/information_box.h"

#include <QKeyEvent>

namespace vantrel::gui {

InformationBox::InformationBox(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), skin::kPanelColour, 30}, "InformationBox") {
    SetTitleText(app.Text("Messages", "Information", "Information"));
    InfoLabel = AddLabel("InfoLabel", QRect(18, 40, 284, 84), QString(), PixelFont("Arial", 12, true),
                         skin::kCaptionColour, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    LinkLabel = AddLink("LinkLabel", QPoint(18, 108), QString(), QColor(255, 255, 255), [this] {
        // Runs while the box is still open; an empty follow_ is skipped, since calling it would
        // throw.
        if (follow_) follow_();
        accept();
    });
    LinkLabel->hide();
    AddButton("CloseButton", QRect(107, 140, 106, 30), app.Text("Buttons", "Close", "Close"),
              [this] { CloseClicked(); });
}

void InformationBox::ShowMessage(const QString& message, const QString& link, std::function<void()> follow) {
    // Replaced on every call, so a reused box cannot run an earlier message's action.
    follow_ = std::move(follow);
    ShowWithLink(InfoLabel, message, LinkLabel, link);
    CentreOver(nullptr);
    exec();
}

void InformationBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) accept();
}

}  // namespace vantrel::gui
