#include "uPaneSplitter.h"

#include "uWindowPlacement.h"

#include <QScreen>
#include <algorithm>

TPaneSplitter::TPaneSplitter(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
{
    connect(this, &QSplitter::splitterMoved, this, &TPaneSplitter::Remember);
}

QString TPaneSplitter::WidthsText() const
{
    QStringList texts;
    for (int width : widths)
        texts << QString::number(width);
    return texts.join(QLatin1Char(','));
}

void TPaneSplitter::SetWidthsText(const QString& AText)
{
    widths.clear();
    for (const QString& text : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        widths << (ok && width > 0 ? width : 0);
    }
}

int TPaneSplitter::RememberedWidth(int AIndex, int AFallback) const
{
    return AIndex < widths.size() && widths.at(AIndex) > 0 ? widths.at(AIndex) : AFallback;
}

void TPaneSplitter::SetPaneVisible(int AIndex, bool AVisible)
{
    QWidget* pane = widget(AIndex);
    if (!pane || pane->isVisibleTo(this) == AVisible)
        return;
    if (!AVisible) {
        Remember();
        pane->hide();
        return;
    }
    QList<int> sizes = this->sizes();
    // Polished, the pane asks for the width its fonts and style really need.
    pane->ensurePolished();
    const int wanted = std::max(RememberedWidth(AIndex, pane->sizeHint().width()), pane->minimumWidth());
    pane->show();
    // A hidden pane may still hold its old size; that room is its own. The rest comes first from
    // the window, which grows as far as its screen allows, then from the other panes, widest
    // first, each keeping what its content needs.
    int missing = std::max(0, wanted - sizes.at(AIndex));
    QWidget* top = window();
    if (missing > 0 && top->isVisible() && top->screen()) {
        // The frame, too, stays on the screen: the window moves over when it grows past the edge.
        const int frameExtra = top->frameGeometry().width() - top->width();
        const int room = top->screen()->availableGeometry().width() - frameExtra;
        const int grown = std::clamp(room, top->width(), top->width() + missing);
        missing -= grown - top->width();
        top->resize(grown, top->height());
        KeepWithinScreen(top);
    }
    QList<int> others;
    for (int i = 0; i < sizes.size(); ++i)
        if (i != AIndex)
            others << i;
    std::sort(others.begin(), others.end(), [&sizes](int a, int b) { return sizes.at(a) > sizes.at(b); });
    for (int i : std::as_const(others)) {
        const QWidget* other = widget(i);
        const int floor = std::max(other->minimumWidth(), other->minimumSizeHint().width());
        const int given = std::clamp(sizes.at(i) - floor, 0, missing);
        sizes[i] -= given;
        missing -= given;
    }
    sizes[AIndex] = wanted - missing;
    setSizes(sizes);
}

void TPaneSplitter::Remember()
{
    const QList<int> sizes = this->sizes();
    while (widths.size() < sizes.size())
        widths << 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (widget(i)->isVisibleTo(this) && sizes.at(i) > 0)
            widths[i] = sizes.at(i);
}
