#include "ui/select_chip.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double chipHorizontalPadding = 7;
constexpr double chipVerticalPadding = 3;
constexpr double radius = 4;

} // namespace

SelectChip::SelectChip(QString title, QColor hue, State state, QWidget* parent)
    : KitButton(parent), title_(std::move(title)), hue_(std::move(hue)), isSelected_(state == State::selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SelectChip::setSelected(bool selected)
{
    if (selected == isSelected_)
        return;
    isSelected_ = selected;
    update();
}

QSize SelectChip::sizeHint() const
{
    const QSizeF text = KitPainting::textSize(title_, styled(GSFont::chipLabel).font());
    return {int(std::ceil(text.width() + 2 * chipHorizontalPadding)),
            int(std::ceil(text.height() + 2 * chipVerticalPadding))};
}

void SelectChip::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isSelected_)
        KitPainting::fillRounded(painter, rect(), radius, palette.sunk);
    KitPainting::drawText(painter, QRectF(rect()).adjusted(chipHorizontalPadding, 0, 0, 0), title_,
                          styled(GSFont::chipLabel).font(), isSelected_ ? hue_ : palette.dim);
    KitPainting::strokeRoundedInside(painter, rect(), radius, isSelected_ ? hue_ : palette.rule);
}
