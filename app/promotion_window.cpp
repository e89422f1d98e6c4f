#include "app/promotion_window.h"

#include <QKeyEvent>

#include "app/check_box.h"

namespace vantrel::gui {

PromotionWindow::PromotionWindow(AppContext& app, QWidget* parent)
    : SkinnedWindow(parent, {QSize(440, 330), skin::kPanelColour, 40, true}, "PromotionWindow"), app_(app) {
    SetTitleText(app.Text("Hollin", "Message1", "Have a slow PC or system errors?"));
    const QColor light = skin::kCaptionColour;
    auto open = [this](const std::string& link) {
        return [this, link] {
            if (app_.Open) app_.Open(QString::fromStdString(link));
        };
    };
    Line1 = AddLabel("Line1", QRect(160, 60, 260, 48),
                       app.Text("Hollin", "Message2", "Hollin makes your PC error-free and more efficient !"),
                       PixelFont("Arial", 13, true), Qt::white);
    Line1->setWordWrap(true);
    TryLabel = AddLabel("TryLabel", QRect(242, 120, 40, 18), app.Text("Hollin", "Try", "Try"), PixelFont("Arial", 12),
                       light);
    TryLabel->adjustSize();
    if (app.settings.Language == 2) TryLabel->move(240, 120);
    if (app.settings.Language == 3) TryLabel->move(232, 120);
    ProductLink = AddLink("ProductLink", QPoint(TryLabel->x() + TryLabel->width() + 8, 120), "Hollin", Qt::yellow,
                      open(app.links.PromotionLink));
    TrialLine = AddLabel("TrialLine", QRect(160, 142, 260, 18), " - " + app.Text("Hollin", "Trial", "free 30 day trial"),
                       PixelFont("Arial", 12), light);
    Line5 = AddLabel("Line5", QRect(160, 166, 260, 36),
                       "   " + app.Text("Hollin", "Message3", "Only now you can get a unique discount - 20% off !"),
                       PixelFont("Arial", 12, true), light);
    Line5->setWordWrap(true);
    BuyLink = AddLink("BuyLink", QPoint(160, 208), app.Text("Hollin", "Buy", "Buy now !"), Qt::yellow,
                      open(app.links.PromotionOrderLink));
    MakerLine = AddLabel("MakerLine", QRect(22, 262, 290, 16), "Vantrel and Hollin come from the Vantrel developers.",
                       PixelFont("Arial", 10), Qt::white);
    HomePageLink = AddLink("HomePageLink", QPoint(22, 280), QString::fromStdString(app.links.HomePageLink), Qt::yellow,
                      open(app.links.HomePageLink));
    DontShowAgainCheck = MakeSkinnedCheckBox(this, QPoint(136, 238));
    if (app.settings.Language == 4) DontShowAgainCheck->move(156, 238);
    if (app.settings.Language == 5) DontShowAgainCheck->move(120, 238);
    CheckLabel = AddLabel("CheckLabel", QRect(DontShowAgainCheck->x() + DontShowAgainCheck->width() + 8, 237, 260, 18),
                          app.Text("Hollin", "Message4", "Do not show this window again"), PixelFont("Arial", 12), light);
    CloseOnEscape({DontShowAgainCheck});
    ToggleOnClick(CheckLabel, DontShowAgainCheck);
    AddButton("CloseButton", QRect(318, 286, 106, 30), app.Text("Buttons", "Close", "Close"),
              [this] { CloseClicked(); });
}

void PromotionWindow::CloseClicked() {
    // The in-memory setting stays as it is: the program ends right after.
    if (DontShowAgainCheck->isChecked()) WriteRegBool(platform::RegistryRoot::CurrentUser, kSettingsKey, "ShowLastWindow1", false);
    accept();
}

}  // namespace vantrel::gui
