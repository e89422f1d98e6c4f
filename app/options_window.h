#pragma once
// TForm1c: "Show all files" and the restore folder.
#include <QCheckBox>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class TForm1c final : public SkinnedWindow {
    Q_OBJECT
public:
    TForm1c(AppContext& app, QWidget* parent);
    bool InDragStrip(const QPoint& client) const override { return client.y() < Check1->y(); }

    QCheckBox* Check1;
    QLabel* CheckLabel;
    QLabel* EditLabel;
    QLineEdit* Edit1;
    void Button1Click();  // browse
    void Button2Click();  // Apply
    void Button3Click() { reject(); }

protected:
    void showEvent(QShowEvent* event) override;  // ShowForm

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
