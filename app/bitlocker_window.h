#pragma once
// BitLockerWindow: asks for the key of an encrypted partition before it is
// scanned: its recovery password, its password, or its startup key file
// (chosen with a file chooser or typed). A recovery password is checked
// group by group before the window closes: a mistyped group is marked in
// what was typed, which stays for mending. What is typed stays in the window
// only until the key is taken.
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
    void BrowseClicked();

    // The key as typed, and the typing wiped from the window.
    bitlocker::BitLockerKey TakeKey();

private:
    void KindChosen(int kind);
    AppContext& app_;
    QString ask_;  // what InfoLabel says until a problem is said
};

// A message of the core's as a sentence: its first letter a capital, a full stop at its end.
QString AsSentence(const QString& text);

}  // namespace vantrel::gui
