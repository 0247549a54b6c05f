#include "ui/section_toggle.h"

#include "ui/kit_painting.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr double margin = 4;
constexpr double gap = 3;
constexpr double horizontalPadding = 18;
constexpr double verticalPadding = 7;
constexpr double dotSize = 6;

const QColor markAmber(0xE8A020);

} // namespace

// The track is the teal the translucent #00BDBD shows over the dark ground,
// taken opaque: over a light ground the translucent teal left the cream
// labels too faint to read.
const SectionToggle::Colours SectionToggle::colours{.track = QColor(0x006E6E),
                                                    .label = QColor(0xFFFEF5),
                                                    .selectedGround = QColor(0xFFFEF5),
                                                    .selectedLabel = QColor(0x001F1F)};

SectionToggle::SectionToggle(QWidget* parent) : SegmentedControl(margin, gap, parent) {}

void SectionToggle::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    setKeyedSegment(index);
    update();
}

void SectionToggle::setMarkedIndexes(const QList<int>& marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void SectionToggle::setLabels(const QStringList& labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    updateGeometry();
    update();
}

QString SectionToggle::toolTipFor(int index) const
{
    static const QString tips[sectionCount] = {
        QStringLiteral("What you are making, and what comes next"),
        QStringLiteral("What was written, beside what it was"),
        QStringLiteral("What it is built on, and how far behind"),
    };
    if (index < 0 || index >= sectionCount)
        return {};
    return m_marked.contains(index) ? tips[index] + QStringLiteral(" — an agent is waiting on you") : tips[index];
}

QSizeF SectionToggle::segmentSize(int index) const
{
    const QSizeF text = KitPainting::textSize(label(index), styled(GSFont::sectionTab).font());
    return {text.width() + 2 * horizontalPadding, text.height() + 2 * verticalPadding};
}

bool SectionToggle::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipFor(segmentAt(help->pos()));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return SegmentedControl::event(event);
}

void SectionToggle::paintEvent(QPaintEvent*)
{
    const QFont font = styled(GSFont::sectionTab).font();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, rect(), KitPainting::capsuleRadius(rect()), colours.track);

    const QList<QRectF> rects = segmentRects();
    for (int i = 0; i < rects.size(); ++i) {
        const bool selected = i == m_selected;
        if (selected)
            KitPainting::fillRounded(painter, rects[i], KitPainting::capsuleRadius(rects[i]), colours.selectedGround);
        const QRectF labelRect =
            rects[i].adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
        KitPainting::drawText(painter, labelRect, label(i), font, selected ? colours.selectedLabel : colours.label);
        if (m_marked.contains(i)) {
            // Over the label's top trailing corner, 8 to the right and 2 up.
            const QRectF dot(labelRect.right() + 8 - dotSize, labelRect.top() - 2, dotSize, dotSize);
            painter.setPen(Qt::NoPen);
            painter.setBrush(markAmber);
            painter.drawEllipse(dot);
        }
    }
}

#include "moc_section_toggle.cpp"
