/*
 * Paints the box by hand from the checked and enabled state, which QCheckBox goes on keeping and
 * changing; the factory fixes its size and pointer.
 */
#include "app/check_box.h"

#include <QPainter>

namespace vantrel::gui {

void SkinnedCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its line, so edges at 0.5 and 15.5 cover 0 to 16: the outline
    // fills whole pixels and just fits the widget.
    const QRectF box(0.5, 0.5, 15, 15);
    p.setPen(QPen(isEnabled() ? QColor(232, 240, 255) : QColor(150, 160, 190), 1));
    p.setBrush(isChecked() ? QColor(255, 200, 60) : QColor(78, 123, 220));
    p.drawRect(box);
    if (!isChecked()) return;
    QPen tick(QColor(20, 30, 70), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)}));
}

QCheckBox* MakeSkinnedCheckBox(QWidget* parent, const QPoint& at) {
    auto* box = new SkinnedCheckBox(parent);
    box->setObjectName("Check1");
    box->setGeometry(at.x(), at.y(), 16, 16);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

}  // namespace vantrel::gui
