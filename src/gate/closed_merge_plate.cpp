/*
 * Paints one fixed text, centred on a rounded plate. sizeHint() measures the same text and font
 * that paintEvent() draws, so a change to either must be made in both.
 */
#include "gate/closed_merge_plate.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double plateVerticalPadding = 11;
constexpr double plateRadius = 6;

} // namespace

ClosedMergePlate::ClosedMergePlate(QWidget* parent) : KitWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ClosedMergePlate::text()
{
    return u"Merge \u2014 not yet"_s;
}

QSize ClosedMergePlate::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(text(), styled(GSFont::button).font());
    // Rounded up so that no fraction of a pixel is lost: a text 16.2 high gives 16.2 + 22 = 38.2,
    // hence 39.
    return {int(std::ceil(size.width())), int(std::ceil(size.height() + 2 * plateVerticalPadding))};
}

QSize ClosedMergePlate::minimumSizeHint() const
{
    // A width of zero lets a narrow column squeeze the plate, while its height holds.
    return {0, sizeHint().height()};
}

void ClosedMergePlate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    KitPainting::fillRounded(painter, QRectF(rect()), plateRadius, palette.rule);
    const QFont font = styled(GSFont::button).font();
    painter.setFont(font);
    painter.setPen(palette.dim);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

#include "moc_closed_merge_plate.cpp"
