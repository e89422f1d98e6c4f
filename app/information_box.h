#pragma once
// InformationBox: shows one message; Close, Enter or Esc closes it.
#include <functional>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class InformationBox final : public SkinnedWindow {
    Q_OBJECT
public:
    InformationBox(AppContext& app, QWidget* parent = nullptr);
    // Shows the message modally; returns when the user closes the box. With
    // a link under the message ("Open folder"), a click on it runs follow
    // and closes the box.
    void ShowMessage(const QString& message, const QString& link = {}, std::function<void()> follow = {});
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QLabel* LinkLabel;

protected:
    void keyPressEvent(QKeyEvent* event) override;  // Enter and Esc close the box

private:
    void CloseClicked() { accept(); }
    std::function<void()> follow_;
};

}  // namespace vantrel::gui
