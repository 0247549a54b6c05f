#include "ui/quiet_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

QuietButton::QuietButton(QString title, GSFont font, std::optional<QColor> hoverColor, QWidget* parent)
    : KitButton(parent), title_(std::move(title)), font_(std::move(font)), hoverColor_(std::move(hoverColor))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuietButton::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    updateGeometry();
    update();
}

void QuietButton::setHoverColor(std::optional<QColor> hoverColor)
{
    hoverColor_ = std::move(hoverColor);
    update();
}

QColor QuietButton::titleColor() const
{
    const Palette palette = look().palette;
    if (!isHovering())
        return palette.dim;
    return hoverColor_.value_or(palette.ink2);
}

QSize QuietButton::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(title_, styled(font_).font());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void QuietButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, rect(), title_, styled(font_).font(), titleColor());
}
