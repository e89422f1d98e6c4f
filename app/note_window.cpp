#include "app/note_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

TForm3c::TForm3c(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(350, 210), QColor(87, 131, 201), 30}, "TForm3c"), app_(app) {
    SetActionTitle(app.Text("Messages", "Important", "Important!"));
    InfoLabel = AddLabel("InfoLabel", QRect(16, 36, 318, 100),
                         app.Text("Messages", "Message2",
                                  "Some files may be damaged or rewritten. Their restoration may be impossible for "
                                  "technical reasons. There is no 100 per cent guarantee for the restoration of data. "
                                  "Thank you for your understanding!"),
                         PixelFont("Arial", 11, true), Qt::white, Qt::AlignCenter);
    InfoLabel->setWordWrap(true);
    Check1 = MakeSkinnedCheckBox(this, QPoint(80, 142));
    CloseOnEscape({Check1});
    if (app.settings.Language == 4) Check1->move(156, 142);
    if (app.settings.Language == 5) Check1->move(120, 142);
    CheckLabel = AddLabel("CheckLabel", QRect(Check1->x() + Check1->width() + 8, 141, 230, 18),
                          app.Text("Hollin", "Message4", "Do not show this window again"), PixelFont("Arial", 12),
                          QColor(158, 205, 255));
    AddButton("Button1", QRect(122, 170, 106, 30), app.Text("Buttons", "Continue", "Continue"),
              QRect(132, 178, 85, 14), [this] { Button1Click(); });
}

void TForm3c::Button1Click() {
    if (Check1->isChecked()) {
        app_.settings.ShowNote = false;
        WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowNote", false);
    }
    accept();
}

}  // namespace vantrel::gui
