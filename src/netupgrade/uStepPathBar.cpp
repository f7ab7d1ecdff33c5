/*
 * Paints the step captions from left to right in one line. The setters store the new state and ask
 * for a repaint through update, and paintEvent draws the whole bar from that state, moving x along
 * as it goes. FCaptions and FFailed get their common length in the constructor, and an index
 * outside it is ignored by the setters.
 */
#include "uStepPathBar.h"

#include <QPainter>

namespace {

constexpr int Margin = 6;
constexpr int MarkSize = 14;
const QString Separator = QStringLiteral(" > ");

// The painter's pen, brush and render hint are saved and restored, so the caption drawn next is
// not affected.
void DrawFailureMark(QPainter& APainter, const QRect& ABox)
{
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(QColor(200, 30, 30));
    APainter.drawEllipse(ABox);
    APainter.setPen(QPen(Qt::white, 2));
    // Four pixels off each side of the 14 pixel box leave a cross of 6 by 6.
    const QRect cross = ABox.adjusted(4, 4, -4, -4);
    APainter.drawLine(cross.topLeft(), cross.bottomRight());
    APainter.drawLine(cross.topRight(), cross.bottomLeft());
    APainter.restore();
}

} // namespace

TStepPathBar::TStepPathBar(int ACount, QWidget* AParent)
    : QWidget(AParent)
    , FFailed(ACount, false)
{
    // Empty captions are added at once so that Count, which is the size of FCaptions, equals
    // ACount from the start.
    for (int i = 0; i < ACount; ++i)
        FCaptions << QString();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStepPathBar::SetCaption(int AIndex, const QString& AText)
{
    // An unchanged text causes no repaint, so callers may set it as often as they like.
    if (AIndex < 0 || AIndex >= Count() || FCaptions[AIndex] == AText)
        return;
    FCaptions[AIndex] = AText;
    update();
}

void TStepPathBar::SetFailed(int AIndex, bool AFailed)
{
    if (AIndex < 0 || AIndex >= Count() || FFailed[AIndex] == AFailed)
        return;
    FFailed[AIndex] = AFailed;
    update();
}

void TStepPathBar::SetCurrent(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count() || FCurrent == AIndex)
        return;
    FCurrent = AIndex;
    update();
}

QSize TStepPathBar::sizeHint() const
{
    // A font 16 pixels high gives 16 + 12 = 28; a smaller one than the failure mark gives 14 + 12
    // = 26. The fixed vertical policy holds the bar to this height.
    return QSize(580, qMax(fontMetrics().height(), MarkSize) + 2 * Margin);
}

void TStepPathBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawLine(rect().topLeft(), rect().topRight());

    int x = Margin;
    const int height = rect().height();
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) {
            painter.setFont(font());
            painter.setPen(palette().text().color());
            const int width = painter.fontMetrics().horizontalAdvance(Separator);
            painter.drawText(QRect(x, 0, width, height), Qt::AlignVCenter, Separator);
            x += width;
        }
        if (FFailed[i]) {
            DrawFailureMark(painter, QRect(x, (height - MarkSize) / 2, MarkSize, MarkSize));
            x += MarkSize + 3;
        }
        QFont captionFont = font();
        // Set before measuring, because bold text is usually wider and the highlight box must fit
        // it.
        captionFont.setBold(i == FCurrent);
        painter.setFont(captionFont);
        const int width = painter.fontMetrics().horizontalAdvance(FCaptions[i]);
        const QRect box(x, 0, width, height);
        if (i == FCurrent) {
            // The box reaches 3 pixels beyond the text on both sides, which the gap added after
            // each caption makes room for.
            painter.fillRect(box.adjusted(-3, 3, 3, -3), palette().highlight());
            painter.setPen(palette().highlightedText().color());
        } else {
            painter.setPen(palette().text().color());
        }
        painter.drawText(box, Qt::AlignVCenter, FCaptions[i]);
        x += width + 3;
    }
}
