/*
 * Draws the icon with vector commands once per size, so each pixmap is rendered at its own
 * resolution instead of being scaled from another.
 */
#include "ui/shell/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace varnex::ui {

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below uses a 64 x 64 grid. At size 16 the factor is 0.25, so the 4 unit curve pen
    // becomes 1 pixel wide.
    p.scale(size / 64.0, size / 64.0);
    // Rounded tile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 80, 150));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    // Step response: set point and a rising, settling curve.
    p.setPen(QPen(QColor(255, 210, 60), 3, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(10, 22), QPointF(56, 22));
    QPainterPath curve(QPointF(10, 52));
    curve.lineTo(18, 52);
    // y grows downwards: the curve rises past the line at 22 to about 18, then settles on it.
    curve.cubicTo(24, 52, 26, 14, 36, 18);
    curve.cubicTo(42, 20, 46, 23, 56, 22);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace varnex::ui
