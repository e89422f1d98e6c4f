#pragma once
// The skinned 16 x 16 check box of the small windows.
#include <QCheckBox>

namespace vantrel::gui {

inline QCheckBox* MakeSkinnedCheckBox(QWidget* parent, const QPoint& at) {
    auto* box = new QCheckBox(parent);
    box->setObjectName("Check1");
    box->setGeometry(at.x(), at.y(), 16, 16);
    box->setStyleSheet(
        "QCheckBox::indicator { width: 14px; height: 14px; background: rgb(78, 123, 220);"
        " border: 1px solid rgb(20, 40, 100); }"
        "QCheckBox::indicator:checked { background: rgb(255, 200, 60); }");
    return box;
}

}  // namespace vantrel::gui
