#pragma once
// NoteWindow: the "Important!" note before a restore, with a box to stop showing it.
#include <QCheckBox>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class NoteWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    NoteWindow(AppContext& app, QWidget* parent = nullptr);
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QCheckBox* DontShowAgainCheck;
    QLabel* CheckLabel;
    void ContinueClicked();  // Continue

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
