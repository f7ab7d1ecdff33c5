#include "uOutlineFlash.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int FrameWidth = 4;

class TOutlineFlash : public QWidget
{
public:
    explicit TOutlineFlash(const QRect& AGlobalRect)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("outlineFlash"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false);
        setGeometry(AGlobalRect);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Black inside white, so the frame shows on light and dark controls alike.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Source mode replaces pixels instead of blending, so the transparent fill below really
        // cuts the middle out of the black.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Leaves 1 pixel of white outside 3 pixels of black, FrameWidth in all.
        painter.fillRect(rect().adjusted(1, 1, -1, -1), Qt::black);
        painter.fillRect(rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth), Qt::transparent);
    }
};

} // namespace

void FlashOutline(const QWidget* AWidget, int AiMs)
{
    const QRect area = AWidget->isWindow() ? AWidget->frameGeometry()
                                           : QRect(AWidget->mapToGlobal(QPoint(0, 0)), AWidget->size());
    // One outline at a time: an earlier one still showing would mark a widget no longer inspected.
    static QPointer<QWidget> shown;
    if (shown)
        shown->close();
    auto* flash = new TOutlineFlash(area);
    shown = flash;
    flash->show();
    QTimer::singleShot(AiMs, flash, &QWidget::close);
}
