#pragma once
// PromotionWindow: shown when the user leaves through the title-strip exit button.
#include <QCheckBox>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class PromotionWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    PromotionWindow(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < 40; }

    QLabel *Line1, *TryLabel, *ProductLink, *TrialLine, *Line5, *BuyLink, *MakerLine, *HomePageLink;
    QCheckBox* DontShowAgainCheck;
    QLabel* CheckLabel;
    void CloseClicked();

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
