/*
 * Draws a heading's title and, while its field is the sort in force, an arrow for the direction.
 * setSort replaces the stored sort, rewords the tooltip and asks for a repaint. sizeHint and
 * paintEvent measure with the same fonts and gap, so the two must change together.
 */
#include "project/sort_label.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {
const GSFont headingStyle = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2, 0.09);
const GSFont arrowStyle = GSFontStyles::monoStyle(8, GSFont::TextStyle::caption2);
constexpr double arrowGap = 5;
} // namespace

SortLabel::SortLabel(QString title, ProjectSort field, QWidget* parent)
    : KitButton(parent), m_title(std::move(title)), m_field(field)
{
    // Run with the default sort so that the tooltip is set before the first outside call.
    setSort(m_active, m_ascending);
}

void SortLabel::setSort(ProjectSort active, bool ascending)
{
    // Stored first, because isActive() below compares the heading's field with the new value.
    m_active = active;
    m_ascending = ascending;
    const QString lower = m_title.toLower();
    setToolTip(isActive() ? QStringLiteral("Sorting by %1 — click to turn it around").arg(lower)
                          : QStringLiteral("Sort by %1").arg(lower));
    update();
}

QString SortLabel::arrow() const
{
    return m_ascending ? QStringLiteral("▲") : QStringLiteral("▼");
}

QSize SortLabel::sizeHint() const
{
    const QSizeF title = KitPainting::textSize(m_title, styled(headingStyle).font());
    const QSizeF mark = KitPainting::textSize(arrow(), styled(arrowStyle).font());
    // Rounded up, since a fractional width cut down to whole pixels could clip the end of the
    // arrow.
    return {int(std::ceil(title.width() + arrowGap + mark.width())),
            int(std::ceil(std::max(title.height(), mark.height())))};
}

void SortLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette palette = look().palette;
    const QFont titleFont = styled(headingStyle).font();
    const QSizeF title = KitPainting::textSize(m_title, titleFont);
    KitPainting::drawText(painter, QRectF(0, 0, title.width() + 1, height()), m_title, titleFont,
                          isActive() || isHovering() ? palette.ink2 : palette.dim);
    if (!isActive())
        return;
    KitPainting::drawText(painter, QRectF(title.width() + arrowGap, 0, width(), height()), arrow(),
                          styled(arrowStyle).font(), palette.accent);
}

#include "moc_sort_label.cpp"
