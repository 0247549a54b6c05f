/*
 * Builds and paints a package group's heading row. The constructor copies what it needs from the
 * group, so painting and sizing work from members and never go back to it. The title, subtitle,
 * dot, chevron and count are painted directly, while the optional bench button is a child widget
 * that resizeEvent places. Both resizeEvent and paintEvent measure the count with the same font,
 * which keeps the button clear of the painted number.
 */
#include "stackview/group_header.h"

#include "ui/icon_font.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/quiet_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int headerSidePadding = 30;
constexpr int headerVerticalPadding = 9;
constexpr int headerItemGap = 8;
constexpr double headerDotSize = 7;
constexpr double headerChevronSize = 9;
const QString headerChevron = QStringLiteral("\uF054");

const GSFont headerTitleStyle = GSFont::sectionLabel;
const GSFont headerSubtitleStyle = GSFont::label;
const GSFont headerCountStyle = GSFont::monoMeta;
const GSFont headerNoteStyle = GSFont::small;

} // namespace

GroupHeader::GroupHeader(const PackageGroup& group, QString count, Fold fold, QWidget* parent)
    : KitButton(parent), m_id(group.id), m_title(group.title.toUpper()), m_subtitle(group.subtitle), m_hue(group.hue),
      m_count(std::move(count)), m_folded(fold == Fold::folded)
{
    setObjectName(QStringLiteral("groupHeader"));
    setAccessibleName(group.title);
    // The tooltip names what a click will do, so it depends on the fold state given at
    // construction. Nothing here changes that state later; a new fold state takes a new header.
    setToolTip(m_folded ? QStringLiteral("Show ") + group.title
                        : QStringLiteral("Fold ") + group.title + QStringLiteral(" away"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (group.adoptable) {
        m_putOnBench = new QuietButton(QStringLiteral("Put on the bench"), headerNoteStyle, std::nullopt, this);
        m_putOnBench->setObjectName(QStringLiteral("putOnBench"));
        // Name and repo go through one two-argument arg() call, which fills both places in a
        // single pass. A name that itself contains "%2" therefore stays as it is.
        m_putOnBench->setToolTip(QStringLiteral("Make a bench project for %1, connected to %2")
                                     .arg(group.adoptable->name, group.adoptable->repo));
    }
}

QSize GroupHeader::sizeHint() const
{
    const double line = std::max(KitPainting::textSize(m_title, styled(headerTitleStyle).font()).height(),
                                 KitPainting::textSize(m_count, styled(headerCountStyle).font()).height());
    return {400, int(std::ceil(line)) + 2 * headerVerticalPadding};
}

void GroupHeader::resizeEvent(QResizeEvent*)
{
    if (!m_putOnBench)
        return;
    const QSize size = m_putOnBench->sizeHint();
    // Before the count, which grows with the text.
    const double count = KitPainting::textSize(m_count, styled(headerCountStyle).font()).width();
    // Leaves three gaps between button and count. At width 800 with a count 41.3 wide, right is
    // 800 - 30 - 42 - 24 = 704, so a button 120 wide starts at 584.
    const int right = width() - headerSidePadding - int(std::ceil(count)) - 3 * headerItemGap;
    m_putOnBench->setGeometry(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void GroupHeader::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), look.palette.sunk);
    const QRectF row = QRectF(rect()).adjusted(headerSidePadding, headerVerticalPadding, -headerSidePadding, -headerVerticalPadding);
    // From here x is the left edge of the next item, and each item drawn moves it on.
    double x = row.left();

    const QFont chevronFont = iconFont(headerChevron, headerChevronSize * look.textScale);
    const QRectF mark(x, row.top(), 9 * look.textScale, row.height());
    // The origin moves to the middle of the mark so the chevron turns about its own centre.
    // Without the restore below, the rest of the row would be shifted and turned as well.
    painter.save();
    painter.translate(mark.center());
    if (!m_folded)
        painter.rotate(90);
    painter.setFont(chevronFont);
    painter.setPen(look.palette.dim);
    painter.drawText(QRectF(-mark.width(), -mark.height() / 2, 2 * mark.width(), mark.height()), Qt::AlignCenter,
                     headerChevron);
    painter.restore();
    x = mark.right() + headerItemGap;
    // A group without a hue reserves no space for the dot, so its title starts right after the
    // chevron.
    if (m_hue) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_hue);
        painter.drawEllipse(QRectF(x, row.center().y() - headerDotSize / 2, headerDotSize, headerDotSize));
        x += headerDotSize + headerItemGap;
    }
    const QFont countFont = styled(headerCountStyle).font();
    // The count is measured before the title is drawn because it sits against the right edge and
    // sets the limit for both title and subtitle.
    const double countWidth = KitPainting::textSize(m_count, countFont).width();
    const double countLeft = row.right() - countWidth;
    const QFont titleFont = styled(headerTitleStyle).font();
    const double titleWidth = std::min(KitPainting::textSize(m_title, titleFont).width(), countLeft - headerItemGap - x);
    KitPainting::drawText(painter, QRectF(x, row.top(), titleWidth, row.height()), m_title, titleFont,
                          look.palette.ink);
    x += titleWidth + headerItemGap;
    // The subtitle gets only what the title leaves, shortened with an ellipsis, and is dropped
    // when nothing is left.
    if (m_subtitle && countLeft - headerItemGap > x) {
        const QFont subtitleFont = styled(headerSubtitleStyle).font();
        const QString shown = QFontMetricsF(subtitleFont).elidedText(*m_subtitle, Qt::ElideRight, countLeft - headerItemGap - x);
        KitPainting::drawText(painter, QRectF(x, row.top(), countLeft - headerItemGap - x, row.height()), shown,
                              subtitleFont, look.palette.dim);
    }
    KitPainting::drawText(painter, QRectF(countLeft, row.top(), countWidth, row.height()), m_count, countFont,
                          look.palette.dim);
}

#include "moc_group_header.cpp"
