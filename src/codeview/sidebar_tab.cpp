/*
 * Draws one glyph tab with an optional badge and keeps its accessible text in step with its state.
 * The two setters return early when nothing changed; otherwise they store the value, refresh the
 * accessible text and schedule a repaint. The size hint and the painting add up the same insets,
 * gap and text widths separately, so a change to the spacing in one needs the same change in the
 * other.
 */
#include "codeview/sidebar_tab.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/status_colors.h"

#include <QPainter>

namespace {

constexpr double tabInset = 12;
constexpr double tabBadgeGap = 5;
constexpr int tabHeight = 34;

} // namespace

SidebarTab::SidebarTab(const QString& title, QChar glyph, const QString& help, QWidget* parent)
    : KitButton(parent), m_title(title), m_glyph(glyph)
{
    setToolTip(help);
    describe();
}

void SidebarTab::setBadge(const Badge& badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    describe();
    // The badge counts towards the width, so the layout has to ask for the size again. The active
    // state changes colours and the bar alone, which is why setActive leaves this out.
    updateGeometry();
    update();
}

void SidebarTab::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    describe();
    update();
}

void SidebarTab::describe()
{
    // The title "Git" with the badge "3" reads "Git, 3".
    setAccessibleName(m_badge.text ? m_title + QStringLiteral(", ") + *m_badge.text : m_title);
    setAccessibleDescription(m_active ? QStringLiteral("selected") : QString());
}

QFont SidebarTab::glyphFont() const
{
    return GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 13 * look().textScale);
}

QColor SidebarTab::labelColour() const
{
    const Palette& palette = look().palette;
    if (m_active)
        return palette.ink;
    return isHovering() ? palette.ink2 : palette.ink3;
}

QSize SidebarTab::sizeHint() const
{
    double width = tabInset * 2 + KitPainting::textSize(QString(m_glyph), glyphFont()).width();
    if (m_badge.text)
        width += tabBadgeGap + KitPainting::textSize(*m_badge.text, styled(GSFont::monoTiny).font()).width();
    return {int(std::ceil(width)), tabHeight};
}

void SidebarTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look shown = look();
    if (isHovering() && !m_active) {
        QColor hover = shown.palette.cardh;
        // Scales the colour's own alpha instead of replacing it: a colour at 0.5 ends at 0.2.
        hover.setAlphaF(hover.alphaF() * 0.4);
        painter.fillRect(rect(), hover);
    }
    if (m_active)
        painter.fillRect(QRectF(0, 0, width(), 2), shown.palette.accent);
    const QColor colour = labelColour();
    const QFont glyph = glyphFont();
    const double glyphWidth = KitPainting::textSize(QString(m_glyph), glyph).width();
    KitPainting::drawText(painter, QRectF(tabInset, 0, glyphWidth, height()), QString(m_glyph), glyph, colour);
    if (m_badge.text) {
        const QFont badge = styled(GSFont::monoTiny).font();
        KitPainting::drawText(painter, QRectF(tabInset + glyphWidth + tabBadgeGap, 0, width(), height()), *m_badge.text,
                              badge, m_badge.isWarning ? themeAmber(shown.theme) : colour);
    }
}

#include "moc_sidebar_tab.cpp"
