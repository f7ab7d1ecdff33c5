/*
 * Paints small flag icons in memory, chosen by a numeric locale id. The drawing helpers work in a
 * logical area of 16 by 11, while the pixmap has twice as many pixels each way and its device
 * pixel ratio does the scaling. LanguageFlag() prepares the painter, lets the code for one locale
 * draw and then adds a common frame; an unknown id gives a null icon.
 */
#include "uLanguageFlags.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace {

constexpr int FlagWidth = 16;
constexpr int FlagHeight = 11;
// Drawn at twice the size so the flag stays sharp on high-density screens.
constexpr qreal PixelRatio = 2.0;

// Returns ten corners, outer and inner in turn, 36 degrees apart. The start at -90 degrees points
// up, as y grows downwards, and a positive rotation turns clockwise. With a radius of 2.1 the
// inner corners lie about 0.8 from the centre.
QPolygonF Star(QPointF ACentre, qreal ARadius, qreal ARotationDegrees = 0)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? ARadius : ARadius * 0.382;
        const qreal angle = qDegreesToRadians(-90.0 + ARotationDegrees + i * 36.0);
        star << ACentre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return star;
}

void Stripes(QPainter& APainter, Qt::Orientation AOrientation, std::initializer_list<QColor> AColours)
{
    // A real number, so that the divisions below keep their fractions: three horizontal bands
    // start at 0, 3.67 and 7.33 rather than at 0, 3 and 7.
    const qreal count = qreal(AColours.size());
    int i = 0;
    for (const QColor& colour : AColours) {
        const QRectF band = AOrientation == Qt::Horizontal
                                ? QRectF(0, FlagHeight * i / count, FlagWidth, FlagHeight / count)
                                : QRectF(FlagWidth * i / count, 0, FlagWidth / count, FlagHeight);
        APainter.fillRect(band, colour);
        ++i;
    }
}

void DrawChina(QPainter& APainter)
{
    APainter.fillRect(QRectF(0, 0, FlagWidth, FlagHeight), QColor(0xDE, 0x29, 0x10));
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(QColor(0xFF, 0xDE, 0x00));
    APainter.drawPolygon(Star({3.0, 3.0}, 2.1));
    APainter.drawPolygon(Star({5.8, 1.2}, 0.75, 20));
    APainter.drawPolygon(Star({6.8, 2.4}, 0.75, 40));
    APainter.drawPolygon(Star({6.8, 3.9}, 0.75, 0));
    APainter.drawPolygon(Star({5.8, 5.0}, 0.75, 20));
}

void DrawTaiwan(QPainter& APainter)
{
    APainter.fillRect(QRectF(0, 0, FlagWidth, FlagHeight), QColor(0xFE, 0x00, 0x00));
    APainter.fillRect(QRectF(0, 0, FlagWidth / 2.0, FlagHeight / 2.0), QColor(0x00, 0x00, 0x95));
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(Qt::white);
    APainter.drawPolygon(Star({4.0, 2.75}, 2.2));
    // The inner corners of the star lie about 0.84 from the centre, so a disc of 1.1 covers them
    // and leaves five separate tips.
    APainter.drawEllipse(QPointF(4.0, 2.75), 1.1, 1.1);
}

void DrawUnitedStates(QPainter& APainter)
{
    for (int stripe = 0; stripe < 7; ++stripe)
        APainter.fillRect(QRectF(0, FlagHeight * stripe / 7.0, FlagWidth, FlagHeight / 7.0),
                          stripe % 2 == 0 ? QColor(0xB2, 0x22, 0x34) : QColor(Qt::white));
    // Four of the seven stripes high, about 6.29, so its lower edge meets the edge of a stripe.
    const QRectF canton(0, 0, FlagWidth * 0.44, FlagHeight * 4 / 7.0);
    APainter.fillRect(canton, QColor(0x3C, 0x3B, 0x6E));
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            APainter.drawEllipse(QPointF(1.3 + column * 2.3, 1.1 + row * 2.0), 0.45, 0.45);
}

void DrawPortugal(QPainter& APainter)
{
    APainter.fillRect(QRectF(0, 0, FlagWidth * 0.4, FlagHeight), QColor(0x00, 0x66, 0x00));
    APainter.fillRect(QRectF(FlagWidth * 0.4, 0, FlagWidth * 0.6, FlagHeight), QColor(0xFF, 0x00, 0x00));
    APainter.setPen(QPen(QColor(0xFF, 0xFF, 0x00), 0.8));
    APainter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    APainter.drawEllipse(QPointF(FlagWidth * 0.4, FlagHeight / 2.0), 2.2, 2.2);
}

void DrawSpain(QPainter& APainter)
{
    APainter.fillRect(QRectF(0, 0, FlagWidth, FlagHeight), QColor(0xAA, 0x15, 0x1B));
    // The band runs from 2.75 to 8.25 and leaves a quarter of the red above and below it.
    APainter.fillRect(QRectF(0, FlagHeight / 4.0, FlagWidth, FlagHeight / 2.0), QColor(0xF1, 0xBF, 0x00));
}

} // namespace

QIcon LanguageFlag(int ALocaleId)
{
    QPixmap flag(int(FlagWidth * PixelRatio), int(FlagHeight * PixelRatio));
    flag.setDevicePixelRatio(PixelRatio);
    // A new pixmap has undefined content until it is filled.
    flag.fill(Qt::transparent);
    // Declared after the pixmap, so on the early return for an unknown id it is destroyed before
    // the pixmap it paints on.
    QPainter painter(&flag);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (ALocaleId) {
    case 1028:
        DrawTaiwan(painter);
        break;
    case 1031:
        Stripes(painter, Qt::Horizontal, {Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)});
        break;
    case 1033:
        DrawUnitedStates(painter);
        break;
    case 1036:
        Stripes(painter, Qt::Vertical, {QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)});
        break;
    case 1049:
        Stripes(painter, Qt::Horizontal, {Qt::white, QColor(0x00, 0x39, 0xA6), QColor(0xD5, 0x2B, 0x1E)});
        break;
    case 2052:
        DrawChina(painter);
        break;
    case 2070:
        DrawPortugal(painter);
        break;
    case 3082:
        DrawSpain(painter);
        break;
    default:
        return {};
    }
    // A thin frame keeps white stripes apart from a white menu.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is a cosmetic pen: one device pixel, whatever the scale.
    painter.setPen(QPen(QColor(0, 0, 0, 90), 0));
    painter.setBrush(Qt::NoBrush);
    // Half a logical unit is one device pixel, so the right and bottom lines fall on the last
    // column, 31, and the last row, 21.
    painter.drawRect(QRectF(0, 0, FlagWidth - 0.5, FlagHeight - 0.5));
    painter.end();
    return QIcon(flag);
}
