/*
 * Shows one wrapped sentence per upgrade blocker, stacked from the top. Measuring and painting
 * each build the sentences anew and must use the same font, wrap flags and gap, or the text would
 * no longer fit the height the layout was given.
 */
#include "screenkit/blocker_lines.h"

#include "stack/stack_color.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double lineGap = 3;
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// Wide enough for a short sentence on one line when nothing constrains it.
constexpr int naturalWidth = 360;

} // namespace

BlockerLines::BlockerLines(QList<UpgradeBlocker> blockers, QString packageName, QWidget* parent)
    : KitWidget(parent), m_blockers(std::move(blockers)), m_packageName(std::move(packageName))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth, and a narrow column would cut the
    // wrapped lines off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList BlockerLines::sentences() const
{
    QStringList lines;
    for (const UpgradeBlocker& blocker : m_blockers)
        lines.append(blocker.sentence(m_packageName));
    return lines;
}

int BlockerLines::heightForWidth(int width) const
{
    const QFontMetricsF metrics(styled(GSFont::small).font());
    double height = 0;
    for (const QString& sentence : sentences())
        height += metrics.boundingRect(QRectF(0, 0, width, 1e6), wrapFlags, sentence).height() + lineGap;
    // The loop adds a gap after every sentence, so the last is taken off: two of height 14 give 17
    // + 17 - 3 = 31. With no blockers the -3 is raised to 0.
    return int(std::ceil(std::max(0.0, height - lineGap)));
}

QSize BlockerLines::sizeHint() const
{
    return {naturalWidth, heightForWidth(naturalWidth)};
}

QSize BlockerLines::minimumSizeHint() const
{
    // Lets a layout squeeze the widget below its natural width.
    return {0, 0};
}

void BlockerLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = styled(GSFont::small).font();
    painter.setFont(font);
    painter.setPen(StackColor::faded(StackColor::stackPaper, 0.72));
    const QFontMetricsF metrics(font);
    double top = 0;
    for (const QString& sentence : sentences()) {
        // The huge height leaves only the width to limit the text.
        const QRectF box(0, top, width(), 1e6);
        const double height = metrics.boundingRect(box, wrapFlags, sentence).height();
        painter.drawText(box, wrapFlags, sentence);
        top += height + lineGap;
    }
}

#include "moc_blocker_lines.cpp"
