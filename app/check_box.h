#pragma once
// The skinned 16 x 16 check box of the small windows: a blue square, yellow
// when ticked, with a dark tick drawn in it that stands out from the yellow
// (and the square from the panel) as WCAG asks of controls, 3 to 1 at least.
#include <QCheckBox>

namespace vantrel::gui {

class SkinnedCheckBox final : public QCheckBox {
public:
    explicit SkinnedCheckBox(QWidget* parent) : QCheckBox(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

QCheckBox* MakeSkinnedCheckBox(QWidget* parent, const QPoint& at);

}  // namespace vantrel::gui
