#include "ui/kit_style.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>

#include <cmath>

namespace {

// A section's title in a menu: a separator that has a text.
const QStyleOptionMenuItem* sectionTitle(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty() ? item : nullptr;
}

// The room around a section's title: a third of its line, so it grows with
// the text scale.
int titleRoom(const QStyleOptionMenuItem& item)
{
    return int(std::lround(QFontMetricsF(item.font).height() / 3));
}

} // namespace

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

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const
{
    QSize made = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (const QStyleOptionMenuItem* title = type == CT_MenuItem ? sectionTitle(option) : nullptr)
        made.rheight() += 2 * titleRoom(*title);
    return made;
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    const QStyleOptionMenuItem* title = element == CE_MenuItem ? sectionTitle(option) : nullptr;
    if (!title) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem inset(*title);
    const int room = titleRoom(*title);
    inset.rect.adjust(room, room, -room, -room);
    QProxyStyle::drawControl(element, &inset, painter, widget);
}

#include "moc_kit_style.cpp"
