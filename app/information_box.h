#pragma once
// InformationBox: shows one message; Close, Enter or Esc closes it.
#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class InformationBox final : public SkinnedWindow {
    Q_OBJECT
public:
    InformationBox(AppContext& app, QWidget* parent = nullptr);
    // Shows the message modally; returns when the user closes the box.
    void ShowMessage(const QString& message);
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter and Esc close the box

private:
    void CloseClicked() { accept(); }
};

}  // namespace vantrel::gui
