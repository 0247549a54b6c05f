/*
 * Draws a row of rounded bars, one per flag. setPips stores the flags and asks for a repaint, and
 * paintEvent works the bar width out afresh from the widget's current width.
 */
#include "gate/read_pips.h"

#include "ui/kit_painting.h"

#include <QPainter>

namespace {

constexpr int pipHeight = 5;
constexpr double pipSpacing = 2;
constexpr double pipRadius = 1;

} // namespace

ReadPips::ReadPips(QWidget* parent) : KitWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReadPips::setPips(const QList<bool>& pips)
{
    if (pips == m_pips)
        return;
    m_pips = pips;
    update();
}

QSize ReadPips::sizeHint() const
{
    // The width is left to the layout through the Expanding policy.
    return {0, pipHeight};
}

void ReadPips::paintEvent(QPaintEvent*)
{
    if (m_pips.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const double count = double(m_pips.size());
    // n bars have n - 1 gaps: 10 bars in a width of 118 get (118 - 18) / 10 = 10 each.
    const double width = (double(this->width()) - pipSpacing * (count - 1)) / count;
    double x = 0;
    for (const bool read : m_pips) {
        // With very many files the computed width falls below 1, even below 0; bars are then drawn
        // 1 wide and may overlap.
        KitPainting::fillRounded(painter, QRectF(x, 0, std::max(width, 1.0), pipHeight), pipRadius,
                                 read ? palette.accent : palette.rule);
        x += width + pipSpacing;
    }
}

#include "moc_read_pips.cpp"
