/*
 * Measures and paints a badge of one dot and one text. setText stores the text and a colour
 * function; the function is asked again at each paint, so the ink follows the current look, and
 * without one the dim colour serves.
 */
#include "screenkit/status_badge.h"

#include "ui/gs_font.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const GSFont badgeFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
constexpr double badgeDot = 6;
constexpr double badgeSpacing = 5;

} // namespace

StatusBadge::StatusBadge(QWidget* parent) : KitButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void StatusBadge::setText(const QString& text, Colour colour)
{
    m_text = text;
    m_colour = std::move(colour);
    updateGeometry();
    update();
}

QColor StatusBadge::colour() const
{
    return m_colour ? m_colour(look()) : look().palette.dim;
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetricsF metrics(styled(badgeFont).font());
    // toSize rounds to the nearest pixel and could cut the text, hence the extra 1: a text 40.4
    // wide gives 52.4, so 52, which leaves it 41.
    return QSizeF(badgeDot + badgeSpacing + metrics.horizontalAdvance(m_text) + 1, metrics.height()).toSize();
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = colour();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(0, (height() - badgeDot) / 2, badgeDot, badgeDot));
    painter.setPen(ink);
    painter.setFont(styled(badgeFont).font());
    painter.drawText(QRectF(badgeDot + badgeSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

#include "moc_status_badge.cpp"
