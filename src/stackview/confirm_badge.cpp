/*
 * Draws a small button in two states, an idle cross and a red "sure?" capsule. The caller switches
 * between them with setConfirming(); a press changes nothing here by itself. Both sizeHint() and
 * paintEvent() go by m_confirming, so a switch needs a new layout as well as a repaint.
 */
#include "stackview/confirm_badge.h"

#include "ui/icon_font.h"
#include "stack/stack_color.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

namespace {

const QString badgeCross = QStringLiteral("\uF00D");
const QString badgeSure = QStringLiteral("sure?");
constexpr double badgeMinimumSide = 22;
constexpr double badgeWordPadding = 8;

} // namespace

ConfirmBadge::ConfirmBadge(Idle idle, QString help, QWidget* parent) : KitButton(parent), m_idle(idle)
{
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConfirmBadge::setConfirming(bool confirming)
{
    if (confirming == m_confirming)
        return;
    m_confirming = confirming;
    updateGeometry();
    update();
}

// At text scale 1 the cross is 22 by 22. A word 30 wide gives 30 + 16 = 46 by 22, and a word too
// narrow to fill the minimum still gets 22.
QSize ConfirmBadge::sizeHint() const
{
    const double side = badgeMinimumSide * look().textScale;
    if (!m_confirming)
        return {int(std::ceil(side)), int(std::ceil(side))};
    const QSizeF word = KitPainting::textSize(badgeSure, styled(GSFont::label).font());
    return {int(std::ceil(std::max(side, word.width() + 2 * badgeWordPadding))), int(std::ceil(side))};
}

void ConfirmBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    const double radius = KitPainting::capsuleRadius(shape);
    // The question looks the same under the pointer or disabled, and whichever idle style was
    // chosen.
    if (m_confirming) {
        KitPainting::fillRounded(painter, shape, radius, StackColor::stackRed);
        painter.setFont(styled(GSFont::label).font());
        painter.setPen(StackColor::stackPaper);
        painter.drawText(shape, Qt::AlignCenter, badgeSure);
        return;
    }
    // A disabled badge does not light up under the pointer. The washed style pays no heed to this
    // and keeps its colours.
    const bool hot = isHovering() && isEnabled();
    if (m_idle == Idle::washed)
        KitPainting::fillRounded(painter, shape, radius, StackColor::faded(StackColor::stackRed, 0.7));
    else
        KitPainting::strokeRoundedInside(painter, shape, radius,
                                         hot ? StackColor::stackRed : StackColor::faded(StackColor::stackSlate, 0.4));
    const double glyph = (m_idle == Idle::washed ? 11 : 12) * look().textScale;
    painter.setFont(iconFont(badgeCross, glyph));
    painter.setPen(m_idle == Idle::washed || hot ? StackColor::stackPaper : StackColor::faded(StackColor::stackPaper, 0.6));
    painter.drawText(shape, Qt::AlignCenter, badgeCross);
}

#include "moc_confirm_badge.cpp"
