#include "app/confirmation_box.h"

#include <QKeyEvent>

namespace vantrel::gui {

TForm3b::TForm3b(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(320, 190), QColor(87, 131, 201), 30}, "TForm3b") {
    SetActionTitle(app.Text("Messages", "Confirmation", "Confirmation"));
    InfoLabel = AddLabel("InfoLabel", QRect(18, 44, 284, 64), QString(), PixelFont("Arial", 12, true),
                         QColor(158, 205, 255), Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    AddButton("Button1", QRect(47, 130, 106, 30), app.Text("Buttons", "Yes", "Yes"), QRect(57, 138, 85, 14),
              [this] { Button1Click(); });
    AddButton("Button2", QRect(167, 130, 106, 30), app.Text("Buttons", "No", "No"), QRect(177, 138, 85, 14),
              [this] { Button2Click(); });
}

bool TForm3b::Ask(const QString& question) {
    InfoLabel->setText(question);
    CentreOver(nullptr);
    Answer = "No";
    exec();
    return Answer == "Yes";
}

void TForm3b::showEvent(QShowEvent* event) {
    Answer = "No";
    SkinnedWindow::showEvent(event);
}

void TForm3b::Button1Click() {
    Answer = "Yes";
    accept();
}

}  // namespace vantrel::gui
