#include "ui/kit_style.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

void KitStyle::install()
{
    if (!qobject_cast<KitStyle*>(QApplication::style()))
        QApplication::setStyle(new KitStyle);
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element != PE_PanelTipLabel && element != PE_PanelMenu && element != PE_FrameMenu) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    if (element == PE_PanelTipLabel)
        painter->fillRect(option->rect, option->palette.toolTipBase());
    else
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // The tooltip's frame width is the padding around its text: a third of a
    // line, so it grows with the text scale.
    if (metric == PM_ToolTipLabelFrameWidth && widget)
        return int(std::lround(QFontMetricsF(widget->font()).height() / 3));
    return QProxyStyle::pixelMetric(metric, option, widget);
}

#include "moc_kit_style.cpp"
