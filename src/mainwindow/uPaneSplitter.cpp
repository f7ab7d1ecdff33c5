#include "uPaneSplitter.h"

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
    const int wanted = std::max(RememberedWidth(AIndex, pane->sizeHint().width()), pane->minimumWidth());
    pane->show();
    // The room comes from the widest other pane, which keeps at least its own minimum.
    int widest = AIndex == 0 ? 1 : 0;
    for (int i = 0; i < sizes.size(); ++i)
        if (i != AIndex && sizes.at(i) > sizes.at(widest))
            widest = i;
    const int room = std::max(0, sizes.at(widest) - widget(widest)->minimumWidth());
    sizes[AIndex] = std::min(wanted, room);
    sizes[widest] -= sizes.at(AIndex);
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
