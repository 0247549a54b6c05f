#include "ui/outline_button.h"

#include "ui/accent_button.h"
#include "ui/kit_painting.h"

#include <QPainter>

namespace {

constexpr double badgeGap = 8;
constexpr double badgeHorizontalPadding = 6;
constexpr double badgeVerticalPadding = 1;

} // namespace

OutlineButton::OutlineButton(QString title, GSFont font, double horizontalPadding, double verticalPadding,
                             double radius, std::optional<qint64> badge, QWidget* parent)
    : TitledButton(std::move(title), std::move(font), horizontalPadding, verticalPadding, radius, parent),
      m_badge(badge)
{
}

void OutlineButton::setBadge(std::optional<qint64> badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    updateGeometry();
    update();
}

QSizeF OutlineButton::badgeSize() const
{
    const QSizeF text = KitPainting::textSize(QString::number(*m_badge), styled(GSFont::mono).font());
    return {text.width() + 2 * badgeHorizontalPadding, text.height() + 2 * badgeVerticalPadding};
}

QSizeF OutlineButton::contentSize() const
{
    const QSizeF title = TitledButton::contentSize();
    if (!showsBadge())
        return title;
    const QSizeF badge = badgeSize();
    return {title.width() + badgeGap + badge.width(), std::max(title.height(), badge.height())};
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering())
        KitPainting::fillRounded(painter, rect(), radius(), look.palette.chip);

    const QRectF content = contentRect();
    const QSizeF title = TitledButton::contentSize();
    KitPainting::drawText(painter, QRectF(content.left(), content.top(), title.width(), content.height()), this->title(),
                          styled(titleFont()).font(), look.palette.accent);
    if (showsBadge()) {
        const QSizeF size = badgeSize();
        const QRectF badge(content.left() + title.width() + badgeGap, content.center().y() - size.height() / 2,
                           size.width(), size.height());
        KitPainting::fillRounded(painter, badge, KitPainting::capsuleRadius(badge), look.palette.accent);
        KitPainting::drawText(painter, badge.adjusted(badgeHorizontalPadding, 0, 0, 0), QString::number(*m_badge),
                              styled(GSFont::mono).font(), onAccentInk(look.theme));
    }
    KitPainting::strokeRoundedInside(painter, rect(), radius(), look.palette.accent);
}

#include "moc_outline_button.cpp"
