#pragma once
// TForm3c: the "Important!" note before a restore, with a box to stop showing it.
#include <QCheckBox>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class TForm3c final : public SkinnedWindow {
    Q_OBJECT
public:
    TForm3c(AppContext& app, QWidget* parent = nullptr);
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QCheckBox* Check1;
    QLabel* CheckLabel;
    void Button1Click();  // Continue

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
