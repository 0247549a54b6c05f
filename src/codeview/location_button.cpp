/*
 * Measures and paints a title button, and opens a freshly built menu under it on a click. sizeHint
 * and paintEvent lay out the same parts from the same constants, so a change to one needs the
 * matching change in the other. The setters ask for a new layout as well as a repaint, because
 * title and bar both affect the width.
 */
#include "codeview/location_button.h"

#include "ui/kit_painting.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr double locationBarWidth = 4;
constexpr double locationBarHeight = 18;
constexpr double locationGap = 6;
constexpr double locationBarGap = 8;
constexpr double locationChevron = 8;
constexpr double locationHeight = 28;

} // namespace

LocationButton::LocationButton(GSFont font, QColor Palette::*ink, double maximumTitleWidth, QWidget* parent)
    : KitButton(parent), m_font(std::move(font)), m_ink(ink), m_maximumTitleWidth(maximumTitleWidth)
{
    // As wide as its title, never wider: the chevron stays beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &KitButton::clicked, this, &LocationButton::openMenu);
}

void LocationButton::setTitle(const QString& title)
{
    // An unchanged title returns early and costs no layout pass or repaint.
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void LocationButton::setBar(std::optional<QColor> bar)
{
    if (bar == m_bar)
        return;
    m_bar = bar;
    updateGeometry();
    update();
}

// With no margins, a bar and a 200 wide title capped at 150, the width is 4 + 8 + 150 + 6 + 8 =
// 176. The height is at least 28 and grows with the font: a font 24 high gives 32.
QSize LocationButton::sizeHint() const
{
    const QFont font = styled(m_font).font();
    const double title = std::min(KitPainting::textSize(m_title, font).width(), m_maximumTitleWidth);
    const double bar = m_bar ? locationBarWidth + locationBarGap : 0;
    const double height = std::max(locationHeight, QFontMetricsF(font).height() + 8);
    const QMargins padding = contentsMargins();
    // Rounding up keeps a fractional title width from losing its last part, which would make
    // paintEvent cut a title that should fit.
    return QSize(int(std::ceil(padding.left() + bar + title + locationGap + locationChevron + padding.right())),
                 int(std::ceil(height)));
}

void LocationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const double middle = height() / 2.0;
    const QMargins padding = contentsMargins();
    double x = padding.left();
    const double end = width() - padding.right();
    if (m_bar) {
        KitPainting::fillRounded(
            painter, QRectF(x, middle - locationBarHeight / 2, locationBarWidth, locationBarHeight), 2, *m_bar);
        x += locationBarWidth + locationBarGap;
    }
    const QFont font = styled(m_font).font();
    // What is left for the title after the bar, gap and chevron: 176 - 12 - 6 - 8 gives back the
    // 150 of sizeHint. It is held at zero for a button too narrow for them.
    const double room = std::max(0.0, end - x - locationGap - locationChevron);
    const QString shown = QFontMetricsF(font).elidedText(m_title, Qt::ElideMiddle, room);
    KitPainting::drawText(painter, QRectF(x, 0, room, height()), shown, font,
                          isEnabled() ? palette.*m_ink : palette.dim);
    KitPainting::drawChevron(
        painter, QRectF(width() - locationChevron, middle - locationChevron / 2, locationChevron, locationChevron),
        KitPainting::ChevronPoint::down, palette.dim);
}

void LocationButton::openMenu()
{
    if (!makeMenu)
        return;
    QMenu* menu = makeMenu(this);
    // popup returns at once, so the menu can't be deleted here; it deletes itself when closed.
    // makeMenu must return a menu, not null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

#include "moc_location_button.cpp"
