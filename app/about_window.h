#pragma once
// TForm2a: the version and the links to the home page and the support mail.
#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

inline constexpr const char* kMakerNotice = "Vantrel is free software by the Vantrel developers.";

// The mail link opened by the About window: with a subject when it holds an address.
QString SupportMailTarget(const std::string& supportMailLink);

class TForm2a final : public SkinnedWindow {
    Q_OBJECT
public:
    TForm2a(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < VersionLabel->y(); }

    QLabel* ProduceLabel;
    QLabel* VersionLabel;
    QLabel* InternetLabel2;
    QLabel* MailLabel2;
    void InternetLabel2Click();
    void MailLabel2Click();

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
