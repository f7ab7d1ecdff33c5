#include "uAppStyle.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QTreeView>
#include <QWidget>

namespace {

constexpr int HintPauseMs = 300;
constexpr int HintHideMs = 4000;

// Drawn in place of the base style's picture files for the arrows every window shows: those files
// would be the only images decoded at start-up, and reading the first one loads every image-format
// plug-in of the system (with the libraries they need) before the built-in PNG reader is tried.
QIcon drawnArrow(QStyle::StandardPixmap which)
{
    constexpr int Size = 32;
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(70, 70, 70);
    if (which == QStyle::SP_ArrowDown) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(8, 12), QPointF(24, 12), QPointF(16, 21)}));
        return QIcon(pixmap);
    }
    // Two chevrons, pointing right on a horizontal bar and down on a vertical one.
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath chevrons;
    for (int offset : {9, 17}) {
        chevrons.moveTo(offset, 9);
        chevrons.lineTo(offset + 6, 16);
        chevrons.lineTo(offset, 23);
    }
    if (which == QStyle::SP_ToolBarVerticalExtensionButton)
        p.setTransform(QTransform(0, 1, 1, 0, 0, 0)); // mirrored across the diagonal: right becomes down
    p.drawPath(chevrons);
    return QIcon(pixmap);
}

class AppStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameGroupBox)
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The base style's group frame is a picture file as well: the same shaded, rounded frame,
        // drawn, starting below the title line as the base style's does.
        constexpr int FrameTopMargin = 3;
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        const bool untitled = box && !box->isCheckable() && box->title().isEmpty();
        const int titleHeight =
            qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height());
        const int top = (untitled ? 0 : titleHeight) + FrameTopMargin;
        const QRectF frame = QRectF(option->rect.adjusted(1, top + 1, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(0, 0, 0, 25));
        painter->setBrush(QColor(0, 0, 0, 3));
        painter->drawRoundedRect(frame, 2, 2);
        painter->setPen(QColor(0, 0, 0, 4));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frame.adjusted(1, 1, -1, -1), 1, 1);
        painter->restore();
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (which) {
        case SP_ToolBarHorizontalExtensionButton:
        case SP_ToolBarVerticalExtensionButton:
        case SP_ArrowDown:
            return drawnArrow(which);
        default:
            return QProxyStyle::standardIcon(which, option, widget);
        }
    }
};

// Shows every widget's hint for a fixed time instead of one that grows with the text.
class HintDuration : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTip().isEmpty())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), HintHideMs);
        return true;
    }
};

// Qt's own file dialog gives the name column the room and clips the size, type and date columns;
// here each of those is as wide as its texts, in either language, and the name takes the rest.
class FileDialogColumns : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !qobject_cast<QFileDialog*>(watched))
            return false;
        auto* details = watched->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!details)
            return false;
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        return false;
    }
};

} // namespace

void ApplyAppStyle(QApplication& app)
{
    app.setStyle(new AppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.installEventFilter(new HintDuration(&app));
    app.installEventFilter(new FileDialogColumns(&app));
}
