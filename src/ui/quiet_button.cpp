/*
 * Paints a title as plain text and asks for just the room that text takes. The colour is worked
 * out anew at each paint from the hover state and the current look, so a setter only stores its
 * value and asks for a repaint.
 */
#include "ui/quiet_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

QuietButton::QuietButton(QString title, GSFont font, std::optional<QColor> hoverColor, QWidget* parent)
    : KitButton(parent), m_title(std::move(title)), m_font(std::move(font)), m_hoverColor(std::move(hoverColor))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuietButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // A new title changes sizeHint, so the layout has to hear of it as well.
    updateGeometry();
    update();
}

void QuietButton::setHoverColor(std::optional<QColor> hoverColor)
{
    m_hoverColor = std::move(hoverColor);
    update();
}

QColor QuietButton::titleColor() const
{
    const Palette palette = look().palette;
    if (!isHovering())
        return palette.dim;
    return m_hoverColor.value_or(palette.ink2);
}

QSize QuietButton::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(m_title, styled(m_font).font());
    // Rounded up, so a text 40.2 wide gets 41 pixels and is not cut.
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void QuietButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, rect(), m_title, styled(m_font).font(), titleColor());
}

#include "moc_quiet_button.cpp"
