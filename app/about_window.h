#pragma once
// AboutWindow: the version and the links to the home page and the support mail.
#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

inline constexpr const char* kMakerNotice = "Vantrel is free software by the Vantrel developers.";

// The mail link opened by the About window: with a subject when it holds an address.
QString SupportMailTarget(const std::string& supportMailLink);

class AboutWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    AboutWindow(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < VersionLabel->y(); }

    QLabel* MakerLabel;
    QLabel* VersionLabel;
    QLabel* HomePageLink;
    QLabel* SupportMailLink;
    void HomePageClicked();
    void SupportMailClicked();

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
