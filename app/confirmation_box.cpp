#include "app/confirmation_box.h"

#include <QKeyEvent>

namespace vantrel::gui {

ConfirmationBox::ConfirmationBox(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), QColor(87, 131, 201), 30}, "ConfirmationBox") {
    SetTitleText(app.Text("Messages", "Confirmation", "Confirmation"));
    InfoLabel = AddLabel("InfoLabel", QRect(18, 44, 284, 64), QString(), PixelFont("Arial", 12, true),
                         QColor(158, 205, 255), Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    AddButton("YesButton", QRect(47, 130, 106, 30), app.Text("Buttons", "Yes", "Yes"),
              [this] { YesClicked(); });
    AddButton("NoButton", QRect(167, 130, 106, 30), app.Text("Buttons", "No", "No"),
              [this] { NoClicked(); });
}

bool ConfirmationBox::Ask(const QString& question) {
    InfoLabel->setText(question);
    GrowToFit(InfoLabel);
    CentreOver(nullptr);
    Answer = "No";
    exec();
    return Answer == "Yes";
}

void ConfirmationBox::showEvent(QShowEvent* event) {
    Answer = "No";
    SkinnedWindow::showEvent(event);
}

void ConfirmationBox::Withdraw() {
    if (!isVisible()) return;
    Answer = "No";
    reject();
}

void ConfirmationBox::YesClicked() {
    Answer = "Yes";
    accept();
}

}  // namespace vantrel::gui
