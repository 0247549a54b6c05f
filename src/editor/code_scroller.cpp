/*
 * Draws the knob and handles the mouse without the platform style. knob() works out the rectangle
 * from the range, page step and value, and painting, pressing and dragging all start from it, so
 * what is seen is what can be grabbed. A press on the knob stores where it was grabbed, moves turn
 * the pointer into a slider position, and the release forgets the grab.
 */
#include "editor/code_scroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double shortestKnob = 20;

} // namespace

CodeScroller::CodeScroller(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent), m_knobColor(palette().color(QPalette::PlaceholderText))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void CodeScroller::setKnobColor(const QColor& color)
{
    m_knobColor = color;
    update();
}

QSize CodeScroller::sizeHint() const
{
    return orientation() == Qt::Vertical ? QSize(breadth, 100) : QSize(100, breadth);
}

double CodeScroller::length() const
{
    return orientation() == Qt::Vertical ? height() : width();
}

double CodeScroller::along(QPointF point) const
{
    return orientation() == Qt::Vertical ? point.y() : point.x();
}

QRectF CodeScroller::knob() const
{
    // Room kept above the text (for the find bar) is no text to scroll to:
    // a text that fits shows no knob for it.
    const double span = double(maximum() - minimum());
    // A range of -40 to 0 has a span of 40 but nothing below to scroll to, so it gets no knob.
    if (span <= 0 || maximum() <= 0)
        return {};
    const double total = length();
    // The knob takes the page's share of the content: on a length of 500, a span of 900 and a page
    // of 100 give 50. A span of 9900 would give 5, which is raised to 20.
    const double knobLength = std::max(shortestKnob, total * pageStep() / (span + pageStep()));
    // Measured over the length the knob leaves free, so that a lengthened knob still ends exactly
    // at the end.
    const double start = (total - knobLength) * (value() - minimum()) / span;
    return orientation() == Qt::Vertical ? QRectF(0, start, width(), knobLength)
                                         : QRectF(start, 0, knobLength, height());
}

void CodeScroller::paintEvent(QPaintEvent*)
{
    const QRectF k = knob();
    if (k.isEmpty())
        return;
    const QRectF shape = orientation() == Qt::Horizontal
                             ? QRectF(k.left() + 2, height() / 2.0 - 5, std::max(k.width() - 4, 0.0), 10)
                             : QRectF(width() / 2.0 - 5, k.top() + 2, 10, std::max(k.height() - 4, 0.0));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(shape, 5, 5);
    painter.fillPath(path, m_knobColor);
}

void CodeScroller::mousePressEvent(QMouseEvent* event)
{
    const QRectF k = knob();
    if (k.isEmpty() || event->button() != Qt::LeftButton)
        return;
    const double at = along(event->position());
    const double start = orientation() == Qt::Vertical ? k.top() : k.left();
    const double end = orientation() == Qt::Vertical ? k.bottom() : k.right();
    if (at >= start && at <= end) {
        // Keeping the offset inside the knob stops it from jumping to the pointer on the first
        // move.
        m_grab = at - start;
        setSliderDown(true);
        return;
    }
    triggerAction(at < start ? SliderPageStepSub : SliderPageStepAdd);
}

void CodeScroller::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grab)
        return;
    const QRectF k = knob();
    const double knobLength = orientation() == Qt::Vertical ? k.height() : k.width();
    const double room = length() - knobLength;
    if (room <= 0)
        return;
    // The reverse of knob(): grabbed at 10 with 450 free, a pointer at 235 gives 0.5, which is 450
    // in a range of 0 to 900.
    const double fraction = std::clamp((along(event->position()) - *m_grab) / room, 0.0, 1.0);
    setSliderPosition(minimum() + int(std::lround(fraction * (maximum() - minimum()))));
}

void CodeScroller::mouseReleaseEvent(QMouseEvent*)
{
    m_grab.reset();
    setSliderDown(false);
}

#include "moc_code_scroller.cpp"
