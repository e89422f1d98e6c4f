#include "app/promotion_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

TForm4::TForm4(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(440, 330), QColor(87, 131, 201), 40, true}, "TForm4"), app_(app) {
    SetActionTitle(app.Text("Hollin", "Message1", "Have a slow PC or system errors?"));
    const QColor light(158, 205, 255);
    auto open = [this](const std::string& link) {
        return [this, link] {
            if (app_.Open) app_.Open(QString::fromStdString(link));
        };
    };
    Label01 = AddLabel("Label01", QRect(160, 60, 260, 48),
                       app.Text("Hollin", "Message2", "Hollin makes your PC error-free and more efficient !"),
                       PixelFont("Arial", 13, true), Qt::white);
    Label01->setWordWrap(true);
    Label02 = AddLabel("Label02", QRect(242, 120, 40, 18), app.Text("Hollin", "Try", "Try"), PixelFont("Arial", 12),
                       light);
    Label02->adjustSize();
    if (app.settings.Language == 2) Label02->move(240, 120);
    if (app.settings.Language == 3) Label02->move(232, 120);
    Label03 = AddLink("Label03", QPoint(Label02->x() + Label02->width() + 8, 120), "Hollin", Qt::yellow,
                      open(app.links.PromotionLink));
    Label04 = AddLabel("Label04", QRect(160, 142, 260, 18), " - " + app.Text("Hollin", "Trial", "free 30 day trial"),
                       PixelFont("Arial", 12), light);
    Label05 = AddLabel("Label05", QRect(160, 166, 260, 36),
                       "   " + app.Text("Hollin", "Message3", "Only now you can get a unique discount - 20% off !"),
                       PixelFont("Arial", 12, true), light);
    Label05->setWordWrap(true);
    Label06 = AddLink("Label06", QPoint(160, 208), app.Text("Hollin", "Buy", "Buy now !"), Qt::yellow,
                      open(app.links.PromotionOrderLink));
    Label07 = AddLabel("Label07", QRect(22, 262, 260, 16), "Vantrel and Hollin come from the Vantrel developers.",
                       PixelFont("Arial", 10), Qt::white);
    Label08 = AddLink("Label08", QPoint(22, 280), QString::fromStdString(app.links.HomePageLink), QColor(40, 60, 200),
                      open(app.links.HomePageLink));
    Check1 = MakeSkinnedCheckBox(this, QPoint(136, 238));
    if (app.settings.Language == 4) Check1->move(156, 238);
    if (app.settings.Language == 5) Check1->move(120, 238);
    CheckLabel = AddLabel("CheckLabel", QRect(Check1->x() + Check1->width() + 8, 237, 260, 18),
                          app.Text("Hollin", "Message4", "Do not show this window again"), PixelFont("Arial", 12), light);
    CloseOnEscape({Check1});
    ToggleOnClick(CheckLabel, Check1);
    AddButton("Button1", QRect(318, 286, 106, 30), app.Text("Buttons", "Close", "Close"), QRect(328, 294, 85, 14),
              [this] { Button1Click(); });
}

void TForm4::Button1Click() {
    // The in-memory setting stays as it is: the program ends right after.
    if (Check1->isChecked()) WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowLastWindow1", false);
    accept();
}

}  // namespace vantrel::gui
