#pragma once
// TForm4: shown when the user leaves through the title-strip exit button.
#include <QCheckBox>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class TForm4 final : public SkinnedWindow {
    Q_OBJECT
public:
    TForm4(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < 40; }

    QLabel *Label01, *Label02, *Label03, *Label04, *Label05, *Label06, *Label07, *Label08;
    QCheckBox* Check1;
    QLabel* CheckLabel;
    void Button1Click();

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
