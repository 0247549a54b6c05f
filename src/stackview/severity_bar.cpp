/*
 * Draws a project's packages as a thin bar of coloured shares and words the same counts for a
 * screen reader. segments() picks the shares and their order, widths() divides the bar among them,
 * and paintEvent walks both lists side by side. All three are worked out from one rollup, fixed at
 * construction.
 */
#include "stackview/severity_bar.h"

#include "stack/stack_color.h"
#include "ui/kit_painting.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

constexpr double segmentGap = 2;

int trackedTotal(const ProjectRollup& rollup)
{
    // The whole that the shares are parts of. Ready, blocked and skipped are not added, so the
    // label can name them without changing the total.
    return rollup.major + rollup.minor + rollup.patch + rollup.current + rollup.pending;
}

} // namespace

SeverityBar::SeverityBar(const ProjectRollup& rollup, QWidget* parent) : KitWidget(parent), m_rollup(rollup)
{
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label(rollup));
}

QList<SeverityBar::Segment> SeverityBar::segments(const ProjectRollup& rollup)
{
    // The order here is the order drawn from left to right, and widths() follows it too.
    const QList<Segment> candidates{
        {u"major"_s, rollup.major, StackColor::stackRed},
        {u"minor"_s, rollup.minor, StackColor::stackOrange},
        {u"patch"_s, rollup.patch, StackColor::stackYellow},
        {u"current"_s, rollup.current, StackColor::stackGreen},
        {u"pending"_s, rollup.pending, StackColor::faded(StackColor::stackSlate, 0.4)},
    };
    QList<Segment> kept;
    for (const Segment& segment : candidates)
        if (segment.count >= 1)
            kept.append(segment);
    return kept;
}

QList<double> SeverityBar::widths(const ProjectRollup& rollup, double width)
{
    const QList<Segment> shares = segments(rollup);
    const int total = trackedTotal(rollup);
    QList<double> result;
    // An empty list tells paintEvent to draw the plain bar.
    if (total == 0)
        return result;
    // The gaps come off before sharing: 1 major and 3 current in a width of 122 leave 120, giving
    // 30 and 90. A bar narrower than its gaps gets zero widths, not negative ones.
    const double available = std::max(0.0, width - segmentGap * double(shares.size() - 1));
    for (const Segment& segment : shares)
        result.append(available * segment.count / total);
    return result;
}

QString SeverityBar::label(const ProjectRollup& rollup)
{
    const int total = trackedTotal(rollup);
    if (total == 0)
        return u"Nothing tracked"_s;
    // Current packages count in the total but are not named: 2 major and 5 current, with 2 ready,
    // read "7 tracked · 2 major · 2 with a clear upgrade".
    QStringList parts{QString::number(total) + u" tracked"_s};
    const auto part = [&parts](int count, const char16_t* text) {
        if (count >= 1)
            parts.append(QString::number(count) + QString::fromUtf16(text));
    };
    part(rollup.major, u" major");
    part(rollup.minor, u" minor");
    part(rollup.patch, u" patch");
    part(rollup.ready, u" with a clear upgrade");
    part(rollup.blocked, u" blocked");
    part(rollup.skipped, u" skipped");
    part(rollup.pending, u" still being checked");
    return parts.join(u" · "_s);
}

void SeverityBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // The clip rounds the two ends of the bar; the segments are plain rectangles with square edges
    // between them.
    painter.setClipPath(capsule);
    const QList<double> shares = widths(m_rollup, bar.width());
    if (shares.isEmpty()) {
        painter.fillRect(bar, StackColor::faded(StackColor::stackSlate, 0.25));
        return;
    }
    const QList<Segment> parts = segments(m_rollup);
    double x = bar.left();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        painter.fillRect(QRectF(x, bar.top(), shares[i], bar.height()), parts[i].colour);
        // Must step by the same gap that widths() took off, so the last segment ends at the right
        // edge.
        x += shares[i] + segmentGap;
    }
}

#include "moc_severity_bar.cpp"
