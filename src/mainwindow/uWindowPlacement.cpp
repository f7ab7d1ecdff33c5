#include "uWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

QRect OpeningGeometry(const QRect& AStored, const QSize& ADefault, const QMargins& AFrame,
                      const QList<QRect>& AAvailable)
{
    if (AStored.isValid())
        for (const QRect& area : AAvailable)
            if (area.contains(AStored.marginsAdded(AFrame)))
                return AStored;
    if (AAvailable.isEmpty())
        return QRect(QPoint(0, 0), ADefault);
    const QRect inside = AAvailable.first().marginsRemoved(AFrame);
    QRect placed(QPoint(0, 0), ADefault.boundedTo(inside.size()));
    placed.moveCenter(inside.center());
    return placed;
}

void KeepWithinScreen(QWidget* AWindow)
{
    const QScreen* screen = AWindow->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = AWindow->frameGeometry();
    const QSize frameExtra = frame.size() - AWindow->size();
    const QSize inside = AWindow->size().boundedTo(area.size() - frameExtra);
    if (inside != AWindow->size())
        AWindow->resize(inside.expandedTo(AWindow->minimumSize()));
    QRect moved(frame.topLeft(), AWindow->size() + frameExtra);
    moved.moveLeft(
        std::clamp(moved.left(), area.left(), std::max(area.left(), area.right() - moved.width() + 1)));
    moved.moveTop(
        std::clamp(moved.top(), area.top(), std::max(area.top(), area.bottom() - moved.height() + 1)));
    if (moved.topLeft() != frame.topLeft())
        AWindow->move(moved.topLeft());
}

QString PlacementText(const QRect& AGeometry)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(AGeometry.x())
        .arg(AGeometry.y())
        .arg(AGeometry.width())
        .arg(AGeometry.height());
}

QRect PlacementFromText(const QString& AText)
{
    const QStringList parts = AText.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}
