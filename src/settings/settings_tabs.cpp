#include "settings/settings_tabs.h"

#include "ui/font_faces.h"
#include "ui/kit_painting.h"

#include <QPainter>

namespace {

constexpr double tabsMargin = 4;
constexpr double tabsGap = 2;
constexpr double tabPaddingAcross = 8;
constexpr double tabPaddingDown = 6;
constexpr double tabIconGap = 4;
constexpr double tabRadius = 6;

const GSFont tabIconFont{QString::fromLatin1(FontFaces::iconSolid), 15};

} // namespace

SettingsTabs::SettingsTabs(QList<Tab> tabs, QWidget* parent)
    : SegmentedControl(tabsMargin, tabsGap, parent), m_tabs(std::move(tabs))
{
    setAccessibleName(QStringLiteral("Settings pages"));
}

void SettingsTabs::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    setKeyedSegment(index);
    update();
}

QSizeF SettingsTabs::segmentSize(int index) const
{
    const QSizeF title = KitPainting::textSize(m_tabs[index].title, styled(GSFont::small).font());
    const QSizeF icon = KitPainting::textSize(QString(m_tabs[index].icon), styled(tabIconFont).font());
    return {std::max(title.width(), icon.width()) + 2 * tabPaddingAcross,
            title.height() + icon.height() + tabIconGap + 2 * tabPaddingDown};
}

void SettingsTabs::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    const QFont titleFont = styled(GSFont::small).font();
    const QFont iconFont = styled(tabIconFont).font();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        const bool current = i == m_current;
        if (current)
            KitPainting::fillRounded(painter, rects[i], tabRadius, look.palette.card);
        const QRectF inner = rects[i].adjusted(0, tabPaddingDown, 0, -tabPaddingDown);
        const QString icon(m_tabs[i].icon);
        const QSizeF iconSize = KitPainting::textSize(icon, iconFont);
        const QSizeF titleSize = KitPainting::textSize(m_tabs[i].title, titleFont);
        const QRectF iconRect(inner.center().x() - iconSize.width() / 2, inner.top(), iconSize.width(),
                              iconSize.height());
        const QRectF titleRect(inner.center().x() - titleSize.width() / 2, inner.bottom() - titleSize.height(),
                               titleSize.width(), titleSize.height());
        KitPainting::drawText(painter, iconRect, icon, iconFont, current ? look.palette.accent : look.palette.dim);
        KitPainting::drawText(painter, titleRect, m_tabs[i].title, titleFont,
                              current ? look.palette.ink : look.palette.ink2);
    }
}

#include "moc_settings_tabs.cpp"
