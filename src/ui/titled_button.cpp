#include "ui/titled_button.h"

#include "ui/kit_painting.h"

#include <cmath>

TitledButton::TitledButton(QString title, GSFont font, double horizontalPadding, double verticalPadding, double radius,
                           QWidget* parent)
    : KitButton(parent), m_title(std::move(title)), m_font(std::move(font)), m_horizontalPadding(horizontalPadding),
      m_verticalPadding(verticalPadding), m_radius(radius)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TitledButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

QSizeF TitledButton::contentSize() const
{
    return KitPainting::textSize(m_title, styled(m_font).font());
}

QSize TitledButton::sizeHint() const
{
    const QSizeF content = contentSize();
    return {int(std::ceil(content.width() + 2 * m_horizontalPadding)),
            int(std::ceil(content.height() + 2 * m_verticalPadding))};
}

QRectF TitledButton::contentRect() const
{
    const QSizeF content = contentSize();
    const QRectF bounds = rect();
    return {bounds.center().x() - content.width() / 2, bounds.center().y() - content.height() / 2, content.width(),
            content.height()};
}

#include "moc_titled_button.cpp"
