/*
 * Draws the forge tabs and turns a click on a segment into the provider at that index. Label,
 * size, paint and click all go through tabOrder, so changing that array moves a tab everywhere at
 * once. A click leaves the front tab as it is until setFront is called.
 */
#include "project/provider_tabs.h"

#include "forge/forge_app.h"
#include "ui/kit_painting.h"

#include <QPainter>

namespace {

const GSFont providerTabStyle = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption, 0.06);
constexpr double tabsMargin = 3;
constexpr double tabsGap = 2;
constexpr double tabsRadius = 6;
constexpr double tabRadius = 4;
constexpr double tabPadX = 14;
constexpr double tabPadY = 7;
// Needs as many entries as segmentCount() returns, since indexes into it are not checked.
constexpr Provider tabOrder[] = {Provider::github, Provider::gitlab};

QString tabLabel(int index)
{
    return forgeDisplayName(tabOrder[index]).toUpper();
}

} // namespace

ProviderTabs::ProviderTabs(QWidget* parent) : SegmentedControl(tabsMargin, tabsGap, parent)
{
    setObjectName(QStringLiteral("providerTabs"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &SegmentedControl::segmentClicked, this, [this](int index) { Q_EMIT chosen(tabOrder[index]); });
}

void ProviderTabs::setFront(Provider provider)
{
    // The modal sets the front on each refresh, so an equal value must not cost a repaint.
    if (provider == m_front)
        return;
    m_front = provider;
    update();
}

QSizeF ProviderTabs::segmentSize(int index) const
{
    // A label 40 wide and 14 high gives a segment of 40 + 2 * 14 = 68 by 14 + 2 * 7 = 28.
    const QSizeF text = KitPainting::textSize(tabLabel(index), styled(providerTabStyle).font());
    return {text.width() + 2 * tabPadX, text.height() + 2 * tabPadY};
}

void ProviderTabs::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    const QFont font = styled(providerTabStyle).font();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), tabsRadius, look.palette.sunk);
    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        const bool front = tabOrder[i] == m_front;
        if (front)
            KitPainting::fillRounded(painter, rects[i], tabRadius, look.palette.card);
        KitPainting::drawText(painter, rects[i].adjusted(tabPadX, 0, -tabPadX, 0), tabLabel(i), font,
                              front ? look.palette.ink : look.palette.dim);
    }
}

#include "moc_provider_tabs.cpp"
