#include "uElidedLabel.h"

#include <QResizeEvent>

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

} // namespace

TElidedLabel::TElidedLabel(QWidget* parent)
    : QLabel(parent)
{}

void TElidedLabel::SetFullText(const QString& AText)
{
    fullText = AText;
    setToolTip(AText);
    Elide();
}

QSize TElidedLabel::minimumSizeHint() const
{
    return QSize(FrameAndMargins() + fontMetrics().horizontalAdvance(Ellipsis),
                 QLabel::minimumSizeHint().height());
}

QSize TElidedLabel::sizeHint() const
{
    // A pixel to spare: widths are measured in fractions, then rounded.
    return QSize(FrameAndMargins() + fontMetrics().horizontalAdvance(fullText) + 1,
                 QLabel::sizeHint().height());
}

int TElidedLabel::FrameAndMargins() const
{
    // What the label adds around its text: frame, margins and indent, as it measures them itself.
    return QLabel::sizeHint().width() - fontMetrics().horizontalAdvance(text());
}

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    const int room = width() - FrameAndMargins();
    setText(fontMetrics().elidedText(fullText, Qt::ElideRight, std::max(0, room)));
}
