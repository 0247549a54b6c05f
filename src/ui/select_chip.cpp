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
    : KitButton(parent), m_title(std::move(title)), m_hue(std::move(hue)), m_isSelected(state == State::selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SelectChip::setHue(const QColor& hue)
{
    if (hue == m_hue)
        return;
    m_hue = hue;
    update();
}

void SelectChip::setSelected(bool selected)
{
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    update();
}

QSize SelectChip::sizeHint() const
{
    const QSizeF text = KitPainting::textSize(m_title, styled(GSFont::chipLabel).font());
    return {int(std::ceil(text.width() + 2 * chipHorizontalPadding)),
            int(std::ceil(text.height() + 2 * chipVerticalPadding))};
}

void SelectChip::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isSelected)
        KitPainting::fillRounded(painter, rect(), radius, palette.sunk);
    KitPainting::drawText(painter, QRectF(rect()).adjusted(chipHorizontalPadding, 0, 0, 0), m_title,
                          styled(GSFont::chipLabel).font(), m_isSelected ? m_hue : palette.dim);
    KitPainting::strokeRoundedInside(painter, rect(), radius, m_isSelected ? m_hue : palette.rule);
}

#include "moc_select_chip.cpp"
