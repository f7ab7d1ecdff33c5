#pragma once

#include <QToolBar>

// A tool bar that never hides buttons behind an overflow button: its smallest size holds them all,
// in whatever language their captions are, so the pane around it keeps that width.
class TWholeToolBar : public QToolBar
{
public:
    using QToolBar::QToolBar;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
