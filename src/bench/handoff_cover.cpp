/*
 * Paints and times the cover that dims a bench window during a hand-over. setShown() drives one
 * fade animation whose value becomes m_opacity, and paintEvent() applies that opacity to the whole
 * drawing. A second clock, m_turn, advances m_step for the spinner and runs only between
 * showEvent() and hideEvent(). The widget hides itself once a fade has reached 0, which in turn
 * stops the spinner. The title is wrapped by titleLines(), which paintEvent() calls on each
 * repaint, so a resize or a new text scale needs no cached layout to be refreshed.
 */
#include "bench/handoff_cover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

// Padding and spacing stay fixed, while titleMaxWidth and spinnerSize are multiplied by the look's
// text scale where they are used.
constexpr double coverPadding = 32;
constexpr double coverSpacing = 14;
constexpr double titleMaxWidth = 420;
constexpr int titleMaxLines = 2;
constexpr double spinnerSize = 32;
// Also the modulus of m_step: at one step every 80 ms, a full turn takes 12 * 80 = 960 ms.
constexpr int spinnerSpokes = 12;
constexpr double frostOpacity = 0.9;

} // namespace

HandoffCover::HandoffCover(QWidget* parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("handoverCover"));
    m_turn.setInterval(std::chrono::milliseconds(80));
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spinnerSpokes;
        update();
    });
    m_fade.setDuration(int(fade.count()));
    m_fade.setEasingCurve(QEasingCurve::OutCubic);
    // The animation's value lands in m_opacity first, so the finished handler below can tell from
    // it which way the fade went.
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // Comparing with exactly 0 works because a fade-out's last value is its end value, 0. A
        // fade-in ends at 1 and leaves the cover up.
        if (m_opacity == 0)
            hide();
    });
}

void HandoffCover::setShown(bool shown)
{
    // The target doubles as the direction: the running fade's end value is compared with it to see
    // whether that fade already goes the right way.
    const double target = shown ? 1 : 0;
    const bool fading = m_fade.state() == QAbstractAnimation::Running;
    // During a fade the cover is still unhidden even when on its way out, so the end value
    // decides; at rest the hidden flag does. Asking for the state already reached or under way
    // changes nothing, so a repeated call does not restart the fade. isHidden() is used since
    // isVisible() would also be false when only an ancestor is hidden.
    if (fading ? m_fade.endValue().toDouble() == target : !isHidden() == shown)
        return;
    // Stopping partway does not emit finished, so a fade-out that is turned round cannot hide the
    // cover.
    m_fade.stop();
    // A cover on its way out no longer holds the window: the hand-over is done.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    // A hidden widget paints nothing, so fading in needs it shown first; fading out leaves the
    // hiding to the finished handler.
    if (shown)
        show();
    // Starting from the present opacity avoids a jump on a reversal: a fade-in dismissed at 0.4
    // runs from 0.4 down to 0, still over the full duration.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void HandoffCover::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The title is only painted, not held by a label, so assistive tools learn of it through this
    // name; it has to change together with m_title.
    setAccessibleName(QStringLiteral("Handing \u201C") + title + QStringLiteral("\u201D to an agent"));
    update();
}

double HandoffCover::titleWidth() const
{
    // At text scale 1 a 1000 wide window gives min(420, 936) = 420, and a 300 wide one gives 236.
    // Below 64 the difference turns negative, and the outer max keeps the width at 0.
    return std::max(0.0, std::min(titleMaxWidth * look().textScale, width() - 2 * coverPadding));
}

QStringList HandoffCover::titleLines() const
{
    // Must be the style paintEvent() draws the title in, or the lines would break at widths that
    // do not match the drawn glyphs.
    const QFont font = styled(GSFont::subheading).font();
    const QFontMetricsF metrics(font);
    const double width = titleWidth();
    QTextLayout layout(m_title, font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks inside a word when it alone is wider than the line, so a long unbroken name cannot
    // run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A wrapped line keeps the space it broke at; trimming it stops that space from counting
        // when the line is centred.
        lines.append(m_title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.size() > titleMaxLines) {
        // What does not fit ends the second line as an ellipsis.
        const QString rest = m_title.mid(m_title.indexOf(lines.at(1)));
        lines = lines.mid(0, titleMaxLines - 1);
        lines.append(metrics.elidedText(rest.simplified(), Qt::ElideRight, width));
    }
    return lines;
}

void HandoffCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn after it, so ground, spinner and texts fade as one.
    painter.setOpacity(m_opacity);
    const Look look = this->look();
    // The window's own ground, mostly opaque, stands in for a frosted pane:
    // what lies beneath only shows through faintly, so the texts read on it.
    QColor frost = look.palette.bg;
    frost.setAlphaF(frostOpacity);
    painter.fillRect(rect(), frost);
    painter.fillRect(rect(), look.palette.scrim);

    QFont caption = styled(GSFont::label).font();
    caption.setBold(true);
    const QFont titleFont = styled(GSFont::subheading).font();
    const QFontMetricsF captionMetrics(caption);
    const QFontMetricsF titleMetrics(titleFont);
    const QStringList lines = titleLines();
    const double spinner = spinnerSize * look.textScale;
    // Height of the whole stack, added up from the same metrics that advance `top` below; a change
    // to one needs the other, or the block is no longer centred.
    const double height = spinner + coverSpacing + captionMetrics.height() + coverSpacing +
                          titleMetrics.lineSpacing() * double(lines.size());
    double top = (this->height() - height) / 2;

    // The spinner: spokes fading behind the one in front.
    const QPointF centre(width() / 2.0, top + spinner / 2);
    // The stroke grows with the spinner, 32 / 12 = 2.7 at scale 1, but never gets thinner than 2.
    QPen spoke(look.palette.ink, std::max(2.0, spinner / 12), Qt::SolidLine, Qt::RoundCap);
    for (int index = 0; index < spinnerSpokes; ++index) {
        // How many steps this spoke trails the front one. Adding spinnerSpokes keeps the left side
        // of % from going negative: with m_step 2, spoke 3 gives (2 - 3 + 12) % 12 = 11, the
        // faintest.
        const int behind = (m_step - index + spinnerSpokes) % spinnerSpokes;
        QColor colour = look.palette.ink;
        // Runs from 1.0 for the front spoke (behind = 0) to 0.25 for the last (behind = 11).
        colour.setAlphaF(1.0 - 0.75 * behind / double(spinnerSpokes - 1));
        spoke.setColor(colour);
        painter.setPen(spoke);
        // Saved and restored around each spoke, so the rotations do not add up and the texts below
        // are drawn unturned.
        painter.save();
        painter.translate(centre);
        painter.rotate(index * 360.0 / spinnerSpokes);
        // Negative y is up, so spoke 0 points to twelve o'clock and higher indexes follow
        // clockwise. The line covers the outer half of the radius and leaves the middle open.
        painter.drawLine(QPointF(0, -spinner / 2), QPointF(0, -spinner / 4));
        painter.restore();
    }
    top += spinner + coverSpacing;

    painter.setFont(caption);
    painter.setPen(look.palette.dim);
    painter.drawText(QRectF(0, top, width(), captionMetrics.height()), Qt::AlignCenter,
                     QStringLiteral("HANDING TO AGENT"));
    top += captionMetrics.height() + coverSpacing;

    painter.setFont(titleFont);
    painter.setPen(look.palette.ink);
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, top, width(), titleMetrics.lineSpacing()), Qt::AlignCenter, line);
        top += titleMetrics.lineSpacing();
    }
}

// The window below waits while the hand-over runs.
void HandoffCover::mousePressEvent(QMouseEvent* event)
{
    // An accepted event stops here; an ignored one would travel on to the parent widget. The same
    // holds for the release, double-click and wheel handlers. None of them is reached while the
    // cover fades out, as it is then transparent to the mouse.
    event->accept();
}

void HandoffCover::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void HandoffCover::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void HandoffCover::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void HandoffCover::showEvent(QShowEvent* event)
{
    // The spinner's timer is tied to visibility, so a hidden cover causes no wake-ups or repaints.
    // m_step is kept, and the next showing carries on from there.
    KitWidget::showEvent(event);
    m_turn.start();
}

void HandoffCover::hideEvent(QHideEvent* event)
{
    m_turn.stop();
    KitWidget::hideEvent(event);
}

#include "moc_handoff_cover.cpp"
