#include "app/skin_painter.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace vantrel::skin {

QString TextSheet(const char* control, const QColor& colour) {
    return QString("%1 { color: rgb(%2, %3, %4); }").arg(control).arg(colour.red()).arg(colour.green()).arg(colour.blue()) +
           kToolTipRule;
}
namespace {

QPainterPath Rounded(const QRectF& r, qreal radius) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

void DrawSymbol(QPainter& p, const QRectF& r, Symbol symbol, const QColor& ink) {
    p.save();
    QPen pen(ink, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const qreal s = std::min(r.width(), r.height()) * 0.28;
    switch (symbol) {
        case Symbol::Options: {  // a cog
            p.drawEllipse(c, s * 0.55, s * 0.55);
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(c);
                p.rotate(45.0 * i);
                p.drawLine(QPointF(0, s * 0.75), QPointF(0, s * 1.15));
                p.restore();
            }
            break;
        }
        case Symbol::Help: {
            QFont f("Verdana");
            f.setPixelSize(static_cast<int>(s * 2.4));
            f.setBold(true);
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, "?");
            break;
        }
        case Symbol::About: {
            p.drawEllipse(c, s * 1.1, s * 1.1);
            p.drawLine(QPointF(c.x(), c.y() - s * 0.1), QPointF(c.x(), c.y() + s * 0.6));
            p.drawPoint(QPointF(c.x(), c.y() - s * 0.55));
            break;
        }
        case Symbol::Minimise: p.drawLine(QPointF(c.x() - s, c.y() + s * 0.6), QPointF(c.x() + s, c.y() + s * 0.6)); break;
        case Symbol::Maximise:  // a window: its frame, its title bar thicker
            p.drawRect(QRectF(c.x() - s * 0.8, c.y() - s * 0.7, s * 1.6, s * 1.4));
            p.drawLine(QPointF(c.x() - s * 0.8, c.y() - s * 0.5), QPointF(c.x() + s * 0.8, c.y() - s * 0.5));
            break;
        case Symbol::Close:
            p.drawLine(QPointF(c.x() - s * 0.8, c.y() - s * 0.8), QPointF(c.x() + s * 0.8, c.y() + s * 0.8));
            p.drawLine(QPointF(c.x() + s * 0.8, c.y() - s * 0.8), QPointF(c.x() - s * 0.8, c.y() + s * 0.8));
            break;
        case Symbol::Browse: {  // an open folder
            QPolygonF folder;
            folder << QPointF(c.x() - s * 1.3, c.y() + s) << QPointF(c.x() - s * 1.3, c.y() - s * 0.8)
                   << QPointF(c.x() - s * 0.5, c.y() - s * 0.8) << QPointF(c.x() - s * 0.2, c.y() - s * 0.4)
                   << QPointF(c.x() + s * 1.3, c.y() - s * 0.4) << QPointF(c.x() + s * 1.3, c.y() + s);
            p.setBrush(QColor(255, 214, 90));
            p.drawPolygon(folder);
            break;
        }
        case Symbol::None: break;
    }
    p.restore();
}

}  // namespace

QPixmap Background(const BackgroundStyle& style) {
    QPixmap pix(style.size);
    pix.fill(style.form);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, style.size.width(), style.size.height());

    // Panel: a soft vertical gradient on the form colour.
    QLinearGradient panel(all.topLeft(), all.bottomLeft());
    panel.setColorAt(0.0, style.form.lighter(106));
    panel.setColorAt(1.0, style.form.darker(118));
    p.fillRect(all, panel);

    // Title band: deep blue with a glossy top half.
    QRectF band(0, 0, all.width(), style.titleBand);
    QLinearGradient bandFill(band.topLeft(), band.bottomLeft());
    bandFill.setColorAt(0.0, QColor(38, 66, 140));
    bandFill.setColorAt(0.5, QColor(24, 46, 112));
    bandFill.setColorAt(1.0, QColor(16, 34, 88));
    p.fillRect(band, bandFill);
    p.fillRect(QRectF(0, 0, all.width(), style.titleBand / 2.0), QColor(255, 255, 255, 28));
    p.setPen(QPen(QColor(255, 210, 70), 2));
    p.drawLine(QPointF(0, style.titleBand - 1), QPointF(all.width(), style.titleBand - 1));

    // A faint disk motif in the lower right corner.
    QRadialGradient glow(QPointF(all.width() * 0.85, all.height() * 0.9), all.width() * 0.35);
    glow.setColorAt(0.0, QColor(255, 255, 255, 16));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(all.width() * 0.85, all.height() * 0.9), all.width() * 0.35, all.width() * 0.35);

    if (style.productBox) {
        QRectF box(22, 70, 120, 160);
        QLinearGradient boxFill(box.topLeft(), box.bottomRight());
        boxFill.setColorAt(0.0, QColor(250, 190, 40));
        boxFill.setColorAt(1.0, QColor(210, 90, 20));
        p.setBrush(boxFill);
        p.setPen(QPen(QColor(120, 50, 10), 2));
        p.drawPath(Rounded(box, 6));
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(box.center() + QPointF(-30, 10), box.center() + QPointF(-8, 32));
        p.drawLine(box.center() + QPointF(-8, 32), box.center() + QPointF(34, -24));
    }

    // Frame: a dark outer line and a light inner line.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(10, 24, 64), 2));
    p.drawRect(all.adjusted(1, 1, -1, -1));
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawRect(all.adjusted(3, 3, -4, -4));
    return pix;
}

QPixmap Button(QSize size, bool lit, Symbol symbol) {
    QPixmap pix(size);
    // A new pixmap has undefined content, so it is cleared first; the corners outside the rounded
    // plate then let the window show through.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(1, 1, size.width() - 2, size.height() - 2);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (lit) {
        fill.setColorAt(0.0, QColor(255, 196, 72));
        fill.setColorAt(1.0, QColor(226, 118, 16));
    } else {
        fill.setColorAt(0.0, QColor(70, 112, 196));
        fill.setColorAt(1.0, QColor(28, 58, 138));
    }
    p.setPen(QPen(lit ? QColor(255, 240, 190) : QColor(12, 30, 80), 1.2));
    p.setBrush(fill);
    p.drawPath(Rounded(r, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit ? 80 : 45));
    // The gloss covers the upper half, 2 pixels in from the plate. On a button 30 high the plate
    // is 28 high and the gloss 12, from y = 3 to 15.
    p.drawPath(Rounded(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 2 - 2), 4));
    if (symbol != Symbol::None) DrawSymbol(p, r, symbol, Qt::white);
    return pix;
}

QPixmap TitleButton(QSize size, bool lit, Symbol symbol) {
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(1, 1, size.width() - 2, size.height() - 2);
    // An unlit title button gets no plate, only its symbol, so the title band stays visible behind
    // it. When lit, Close turns red and the others orange.
    if (lit) {
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0.0, symbol == Symbol::Close ? QColor(240, 90, 70) : QColor(255, 200, 80));
        fill.setColorAt(1.0, symbol == Symbol::Close ? QColor(170, 30, 20) : QColor(220, 120, 20));
        p.setPen(QPen(QColor(255, 255, 255, 160), 1));
        p.setBrush(fill);
        p.drawPath(Rounded(r, 4));
    }
    DrawSymbol(p, r, symbol, lit ? Qt::white : QColor(200, 220, 255));
    return pix;
}

// The platter and the arrow of the logo, filling a square, for the program's
// icon (no caption: it must read at 16 x 16).
QPixmap ProgramIcon(int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size;
    // The outline is a 24th of the size but at least 1: 2 pixels at 48, and 1 at 16 where the
    // division gives 0.67. The platter is inset by half of it so that the stroke is not cut off.
    const qreal line = std::max<qreal>(1.0, w / 24);
    QRectF platter(line / 2, line / 2, w - line, w - line);
    QRadialGradient metal(platter.center(), platter.width() / 2);
    metal.setColorAt(0.0, QColor(250, 252, 255));
    metal.setColorAt(0.7, QColor(170, 190, 220));
    metal.setColorAt(1.0, QColor(90, 110, 150));
    p.setPen(QPen(QColor(20, 40, 90), line));
    p.setBrush(metal);
    p.drawEllipse(platter);
    p.setBrush(QColor(30, 50, 100));
    p.setPen(Qt::NoPen);
    p.drawEllipse(platter.center(), w * 0.09, w * 0.09);
    p.setPen(QPen(QColor(255, 190, 40), std::max<qreal>(1.5, w / 12), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF arc = platter.adjusted(w * 0.17, w * 0.17, -w * 0.17, -w * 0.17);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at 30 degrees and spans 260, which leaves a gap from 290 round to 30.
    p.drawArc(arc, 30 * 16, 260 * 16);
    // The arrowhead sits at the arc's start, so its angle must match the 30 above. The sine is
    // subtracted because y grows downwards: the tip lies 0.87 of the radius to the right and half
    // a radius above the centre.
    QPointF tip(arc.center().x() + arc.width() / 2 * std::cos(30 * M_PI / 180),
                arc.center().y() - arc.height() / 2 * std::sin(30 * M_PI / 180));
    // The head's offsets are laid out for a 40-pixel icon, and k scales them: at 16 it is 0.4, so
    // the 9-unit width becomes 3.6 pixels.
    const qreal k = w / 40;
    QPolygonF head;
    head << tip + QPointF(-5 * k, -2 * k) << tip + QPointF(4 * k, -5 * k) << tip + QPointF(2 * k, 5 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 190, 40));
    p.drawPolygon(head);
    return pix;
}

QPixmap Logo(QSize size) {
    QPixmap pix(size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // Both sides come from the width, which keeps the platter round whatever the height. It clears
    // the caption at 0.84 h only while w is at most 6/7 of h: at 120 x 140 both meet at 117.6.
    QRectF platter(w * 0.08, h * 0.12, w * 0.84, w * 0.84);
    QRadialGradient metal(platter.center(), platter.width() / 2);
    metal.setColorAt(0.0, QColor(250, 252, 255));
    metal.setColorAt(0.7, QColor(170, 190, 220));
    metal.setColorAt(1.0, QColor(90, 110, 150));
    p.setPen(QPen(QColor(20, 40, 90), 2));
    p.setBrush(metal);
    p.drawEllipse(platter);
    p.setBrush(QColor(30, 50, 100));
    p.drawEllipse(platter.center(), w * 0.07, w * 0.07);
    // A circular arrow: data coming back.
    p.setPen(QPen(QColor(255, 190, 40), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QRectF arc = platter.adjusted(w * 0.14, w * 0.14, -w * 0.14, -w * 0.14);
    p.drawArc(arc, 30 * 16, 260 * 16);
    QPointF tip(arc.center().x() + arc.width() / 2 * std::cos(30 * M_PI / 180),
                arc.center().y() - arc.height() / 2 * std::sin(30 * M_PI / 180));
    QPolygonF head;
    // These offsets and the 6-wide arc are plain pixels, so unlike in ProgramIcon the arrow keeps
    // its thickness when the logo's size changes.
    head << tip + QPointF(-9, -4) << tip + QPointF(7, -8) << tip + QPointF(3, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 190, 40));
    p.drawPolygon(head);
    QFont f("Verdana");
    f.setPixelSize(static_cast<int>(h * 0.12));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, h * 0.84, w, h * 0.16), Qt::AlignCenter, "Vantrel");
    return pix;
}

QPixmap Folder(bool yellow) {
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QColor body = yellow ? QColor(250, 200, 60) : QColor(160, 160, 160);
    p.setPen(QPen(body.darker(160), 1));
    p.setBrush(body.darker(110));
    // The tab goes first and the body then covers its lower edge, so the two read as one shape.
    // The half-pixel coordinates put the 1-wide outline on whole pixels, which keeps it sharp
    // under antialiasing.
    p.drawRect(QRectF(1.5, 3.5, 6, 3));
    p.setBrush(body);
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
    return pix;
}

QPixmap KindPage(FileTypeGroup group) {
    QColor colour(120, 120, 120);
    switch (group) {
        case FileTypeGroup::Pictures: colour = QColor(46, 140, 60); break;
        case FileTypeGroup::Documents: colour = QColor(40, 90, 190); break;
        case FileTypeGroup::Archives: colour = QColor(150, 100, 40); break;
        case FileTypeGroup::Audio: colour = QColor(130, 60, 170); break;
        case FileTypeGroup::Video: colour = QColor(190, 50, 50); break;
        case FileTypeGroup::Any:
        case FileTypeGroup::Other: break;
    }
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF page;
    page << QPointF(3, 1) << QPointF(10, 1) << QPointF(13, 4) << QPointF(13, 15) << QPointF(3, 15);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.fillRect(QRectF(4, 8, 8, 6), colour);  // the band of its kind
    p.drawLine(QPointF(10, 1), QPointF(10, 4));
    p.drawLine(QPointF(10, 4), QPointF(13, 4));
    return pix;
}

}  // namespace vantrel::skin
