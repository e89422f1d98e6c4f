#pragma once
// BitLockerWindow: asks for the key of an encrypted partition before it is
// scanned: its recovery password, its password, or its startup key file.
// What is typed stays in the window only until the key is taken.
#include <QComboBox>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/skinned_window.h"
#include "bitlocker/bitlocker_unlock.h"

namespace vantrel::gui {

class BitLockerWindow final : public SkinnedWindow {
    Q_OBJECT
public:
    // facts: the volume's cipher and key protectors, as its metadata tells them.
    BitLockerWindow(AppContext& app, const QString& facts, QWidget* parent = nullptr);
    bool InDragStrip(const QPoint& client) const override { return client.y() < InfoLabel->y(); }

    QLabel* InfoLabel;
    QComboBox* KindBox;  // recovery password, password, startup key file
    QLineEdit* KeyEdit;
    void UnlockClicked();

    // The key as typed, and the typing wiped from the window.
    bitlocker::BitLockerKey TakeKey();

private:
    AppContext& app_;
};

}  // namespace vantrel::gui
