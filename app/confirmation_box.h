#pragma once
// ConfirmationBox: asks one question; Answer is "Yes" only when Yes was pressed this time.
#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class ConfirmationBox final : public SkinnedWindow {
    Q_OBJECT
public:
    ConfirmationBox(AppContext& app, QWidget* parent = nullptr);
    // Shows the question modally and answers whether the user said Yes.
    bool Ask(const QString& question);
    // The work the open question was about has ended: it closes as "No".
    void Withdraw();
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QString Answer = "No";

protected:
    void showEvent(QShowEvent* event) override;  // Esc closes as "No", Enter does nothing

private:
    void YesClicked();
    void NoClicked() { reject(); }
};

}  // namespace vantrel::gui
