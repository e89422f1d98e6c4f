#pragma once
// ConfirmationBox: asks one question; Answer is "Yes" only when Yes was pressed this time.
#include <functional>

#include "app/app_context.h"
#include "app/skinned_window.h"

namespace vantrel::gui {

class ConfirmationBox final : public SkinnedWindow {
    Q_OBJECT
public:
    ConfirmationBox(AppContext& app, QWidget* parent = nullptr);
    // Shows the question modally and answers whether the user said Yes. With
    // a link under the question ("Change folder…"), a click on it runs
    // follow, whose text (when not empty) becomes the question.
    bool Ask(const QString& question, const QString& link = {}, std::function<QString()> follow = {});
    // The work the open question was about has ended: it closes as "No".
    void Withdraw();
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QLabel* LinkLabel;
    QString Answer = "No";

protected:
    void showEvent(QShowEvent* event) override;  // Esc closes as "No", Enter does nothing

private:
    void YesClicked();
    void NoClicked() { reject(); }
    void LinkClicked();
    QString link_;
    std::function<QString()> follow_;
};

}  // namespace vantrel::gui
