/*
 * Paints a tool bar icon into a transparent pixmap: a rounded tile whose colour depends on the
 * icon, then a white sign over it. ToolIcon() sets up the painter and the tile, drawSign() picks
 * the strokes, and arrow(), gear() and plug() are shapes shared by several signs. The signs use
 * fixed pixel positions within a 64 by 64 square, so changing Size alone would misplace them.
 */
#include "uToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

constexpr int Size = 64; // drawn large, shown at 32 pixels, sharp on high-density screens too

QColor tileColour(TToolIcon icon)
{
    switch (icon) {
    case TToolIcon::PortOpen:
    case TToolIcon::EnterConfig:
        return QColor(46, 139, 87);
    case TToolIcon::PortClose:
    case TToolIcon::ExitConfig:
        return QColor(192, 57, 43);
    case TToolIcon::Firmware:
        return QColor(211, 132, 20);
    case TToolIcon::Inspect:
    case TToolIcon::CommandSet:
    case TToolIcon::Settings:
        return QColor(96, 108, 118);
    case TToolIcon::Language:
        return QColor(41, 128, 185);
    default:
        return QColor(33, 97, 140);
    }
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // The direction of the shaft; the two head strokes run back from the tip, half a radian to
    // each side of it. For the arrow from (42, 32) to (54, 32) the angle is 0, and the strokes end
    // about 7.9 left of the tip and 4.3 above and below it.
    const double angle = qAtan2(to.y() - from.y(), to.x() - from.x());
    const double head = 9;
    for (double side : {-0.5, 0.5})
        p.drawLine(to, to - QPointF(head * qCos(angle + side), head * qSin(angle + side)));
}

void gear(QPainter& p, QPointF centre, double radius, const QColor& hole)
{
    // An arrow may be drawn after the gear and needs the white pen, which restore() brings back
    // together with the unmoved origin.
    p.save();
    p.translate(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int tooth = 0; tooth < 8; ++tooth) {
        // Each tooth is drawn at the top and the painter then turned by 45 degrees, so eight make
        // the full circle. With radius 11 a tooth spans 6 to 16 from the centre, and the disc
        // drawn next merges with its inner part.
        p.drawRect(QRectF(-3.5, -radius - 5, 7, 10));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), radius, radius);
    // The hole is painted over, not cut out, so the caller must pass the colour that lies behind
    // the gear.
    p.setBrush(hole);
    p.drawEllipse(QPointF(0, 0), radius * 0.4, radius * 0.4);
    p.restore();
}

void plug(QPainter& p)
{
    p.drawRoundedRect(QRectF(20, 24, 24, 18), 3, 3);
    p.drawLine(QPointF(26, 24), QPointF(26, 14));
    p.drawLine(QPointF(38, 24), QPointF(38, 14));
    p.drawLine(QPointF(32, 42), QPointF(32, 52));
}

void drawSign(QPainter& p, TToolIcon icon)
{
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case TToolIcon::Network:
        p.setBrush(Qt::white);
        for (QPointF node : {QPointF(32, 16), QPointF(16, 46), QPointF(48, 46)})
            p.drawEllipse(node, 5, 5);
        p.drawLine(QPointF(32, 16), QPointF(16, 46));
        p.drawLine(QPointF(32, 16), QPointF(48, 46));
        p.drawLine(QPointF(16, 46), QPointF(48, 46));
        break;
    case TToolIcon::Serial:
    case TToolIcon::PortOpen:
        plug(p);
        break;
    case TToolIcon::PortClose:
        plug(p);
        p.drawLine(QPointF(14, 14), QPointF(50, 50));
        break;
    case TToolIcon::Search:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at 60 degrees and runs for 280, which leaves an 80 degree gap on the
        // right for the arrow.
        p.drawArc(QRectF(14, 14, 36, 36), 60 * 16, 280 * 16);
        arrow(p, QPointF(44, 16), QPointF(47, 25));
        break;
    case TToolIcon::EnterConfig:
    case TToolIcon::ExitConfig:
    case TToolIcon::Settings:
        gear(p, QPointF(icon == TToolIcon::Settings ? 32 : 26, 32), 11, tileColour(icon));
        if (icon == TToolIcon::EnterConfig)
            arrow(p, QPointF(42, 32), QPointF(54, 32));
        else if (icon == TToolIcon::ExitConfig)
            arrow(p, QPointF(54, 32), QPointF(42, 32));
        break;
    case TToolIcon::ReadParams:
        p.drawRect(QRectF(16, 12, 24, 32));
        for (int y : {20, 27, 34})
            p.drawLine(QPointF(21, y), QPointF(35, y));
        arrow(p, QPointF(46, 30), QPointF(46, 52));
        break;
    case TToolIcon::Firmware:
        p.drawRect(QRectF(18, 26, 28, 24));
        for (int x : {24, 32, 40})
            p.drawLine(QPointF(x, 50), QPointF(x, 55));
        arrow(p, QPointF(32, 44), QPointF(32, 10));
        break;
    case TToolIcon::Inspect:
        p.drawEllipse(QPointF(28, 28), 12, 12);
        p.drawLine(QPointF(37, 37), QPointF(50, 50));
        break;
    case TToolIcon::CommandSet:
        for (int y : {18, 30, 42}) {
            p.drawPoint(QPointF(16, y));
            p.drawLine(QPointF(24, y), QPointF(48, y));
        }
        break;
    case TToolIcon::ImportExport:
        arrow(p, QPointF(24, 50), QPointF(24, 14));
        arrow(p, QPointF(40, 14), QPointF(40, 50));
        break;
    case TToolIcon::Export:
        p.drawLine(QPointF(14, 50), QPointF(50, 50));
        arrow(p, QPointF(32, 42), QPointF(32, 12));
        break;
    case TToolIcon::Import:
        p.drawLine(QPointF(14, 50), QPointF(50, 50));
        arrow(p, QPointF(32, 12), QPointF(32, 42));
        break;
    case TToolIcon::Language:
        p.drawEllipse(QPointF(32, 32), 18, 18);
        p.drawEllipse(QPointF(32, 32), 8, 18);
        p.drawLine(QPointF(14, 32), QPointF(50, 32));
        break;
    }
}

} // namespace

QIcon ToolIcon(TToolIcon icon)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColour(icon));
    p.drawRoundedRect(QRectF(2, 2, Size - 4, Size - 4), 12, 12);
    drawSign(p, icon);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}
