#include "ui/segment_track.h"

#include "ui/kit_painting.h"

#include <QPainter>

namespace {

constexpr double trackMargin = 3;
constexpr double trackGap = 2;
constexpr double trackRadius = 6;
constexpr double trackHorizontalPadding = 11;
constexpr double trackVerticalPadding = 6;
constexpr double trackBadgeGap = 6;
constexpr double pillRadius = 4;

} // namespace

SegmentTrack::SegmentTrack(QWidget* parent) : SegmentedControl(trackMargin, trackGap, parent) {}

void SegmentTrack::setSegments(const QList<Segment>& segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    updateGeometry();
    update();
}

void SegmentTrack::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    setKeyedSegment(index);
    update();
}

QSizeF SegmentTrack::segmentSize(int index) const
{
    const Segment& segment = m_segments[index];
    QSizeF content = KitPainting::textSize(segment.label, styled(GSFont::segmentLabel).font());
    if (segment.badge) {
        const QSizeF badge = KitPainting::textSize(*segment.badge, styled(GSFont::monoTiny).font());
        content = {content.width() + trackBadgeGap + badge.width(), std::max(content.height(), badge.height())};
    }
    return {content.width() + 2 * trackHorizontalPadding, content.height() + 2 * trackVerticalPadding};
}

void SegmentTrack::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    const QFont labelFont = styled(GSFont::segmentLabel).font();
    const QFont badgeFont = styled(GSFont::monoTiny).font();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), trackRadius, look.palette.sunk);

    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        const Segment& segment = m_segments[i];
        const bool selected = i == m_selected;
        if (selected) {
            KitPainting::fillRounded(painter, rects[i], pillRadius,
                                     look.theme == Theme::light ? QColor(Qt::white) : look.palette.chip);
        }
        const QRectF content = rects[i].adjusted(trackHorizontalPadding, 0, -trackHorizontalPadding, 0);
        KitPainting::drawText(painter, content, segment.label, labelFont,
                              selected ? look.palette.ink : look.palette.dim);
        if (segment.badge) {
            const double labelWidth = KitPainting::textSize(segment.label, labelFont).width();
            KitPainting::drawText(painter, content.adjusted(labelWidth + trackBadgeGap, 0, 0, 0), *segment.badge,
                                  badgeFont, selected ? look.palette.ink2 : look.palette.dim);
        }
    }
}

#include "moc_segment_track.cpp"
