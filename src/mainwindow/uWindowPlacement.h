#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

class QWidget;

// Where a top-level window sits: the geometry it opens with and keeping its frame on the screen.
// Geometries are those of the window's inside; AFrame is what the window system draws around it.

// The stored geometry where, frame included, it lies within one of the screens' free areas now;
// otherwise the default size, shrunk to the first (primary) area where it must, centred there.
QRect OpeningGeometry(const QRect& AStored, const QSize& ADefault, const QMargins& AFrame,
                      const QList<QRect>& AAvailable);

// Moves the window, and shrinks it where moving is not enough, so that its frame lies within the
// free area of the screen it is on.
void KeepWithinScreen(QWidget* AWindow);

// The window's inside geometry as stored text, "x,y,width,height", and back; an invalid rectangle
// for text that is none.
QString PlacementText(const QRect& AGeometry);
QRect PlacementFromText(const QString& AText);
