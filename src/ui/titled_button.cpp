#include "ui/titled_button.h"

#include "ui/kit_painting.h"

#include <cmath>

TitledButton::TitledButton(QString title, GSFont font, double horizontalPadding, double verticalPadding, double radius,
                           QWidget* parent)
    : KitButton(parent), title_(std::move(title)), font_(std::move(font)), horizontalPadding_(horizontalPadding),
      verticalPadding_(verticalPadding), radius_(radius)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TitledButton::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    updateGeometry();
    update();
}

QSizeF TitledButton::contentSize() const
{
    return KitPainting::textSize(title_, styled(font_).font());
}

QSize TitledButton::sizeHint() const
{
    const QSizeF content = contentSize();
    return {int(std::ceil(content.width() + 2 * horizontalPadding_)),
            int(std::ceil(content.height() + 2 * verticalPadding_))};
}

QRectF TitledButton::contentRect() const
{
    const QSizeF content = contentSize();
    const QRectF bounds = rect();
    return {bounds.center().x() - content.width() / 2, bounds.center().y() - content.height() / 2, content.width(),
            content.height()};
}
