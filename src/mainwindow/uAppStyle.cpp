#include "uAppStyle.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace {

constexpr int HintPauseMs = 300;
constexpr int HintHideMs = 4000;

class HintTimingStyle : public QProxyStyle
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

} // namespace

void ApplyAppStyle(QApplication& app)
{
    app.setStyle(new HintTimingStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.installEventFilter(new HintDuration(&app));
}
