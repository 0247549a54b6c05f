/*
 * Scrolls one content widget and paints its own thumb in a sibling of the viewport. The scroll
 * bars are hidden but still hold the position: the probe watches them and sends a ScrollGeometry
 * to apply, which stores it for the overlay to paint from. Drags go the other way, from the
 * overlay to drag, which sets the bar, and the new position comes back through the probe.
 * Hovering, scrolling and the settle timer set the flags from which the overlay takes its opacity.
 */
#include "ui/quiet_scroll.h"

#include "ui/kit_painting.h"
#include "ui/kit_widget.h"
#include "ui/look_scope.h"
#include "ui/scroll_probe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

// The thumb, and with marks the track under it, laid over the scroll view's
// trailing edge. The plain thumb lets every click and wheel pass to the content.
class ScrollOverlay : public KitWidget {
public:
    explicit ScrollOverlay(QuietScroll* scroll) : KitWidget(scroll), m_scroll(scroll)
    {
        fade_.setDuration(200);
        fade_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // The thumb's opacity follows whether the scroller is lit, easing over 0.2 s.
    void relight()
    {
        const double target = targetOpacity();
        // Compared with the fade's goal, not its present value, so the many wakes of one scroll
        // don't restart a fade already heading there.
        if (fade_.endValue().isValid() && fade_.endValue().toDouble() == target)
            return;
        fade_.stop();
        // Starting from the opacity shown now keeps a fade turned round halfway from jumping.
        fade_.setStartValue(opacity());
        fade_.setEndValue(target);
        fade_.start();
    }

    double opacity() const
    {
        return fade_.currentValue().isValid() ? fade_.currentValue().toDouble() : targetOpacity();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ScrollGeometry geometry = m_scroll->scrollGeometry();
        const Palette palette = look().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool withMarks = m_scroll->marks().has_value();
        if (withMarks) {
            const double trackHeight = height();
            const double content = std::max(1.0, geometry.content);
            for (const ScrollMark& mark : *m_scroll->marks()) {
                const double top = mark.top / content * trackHeight;
                // In a 400-pixel track over 2000 pixels of content, a mark from 100 to 105 starts
                // at 20 and would be 1 high, so it is drawn 2 high to stay visible.
                const double h = std::max(2.0, (mark.bottom - mark.top) / content * trackHeight);
                painter.fillRect(QRectF(5, top, width() - 5, h), mark.color);
            }
        }
        if (!geometry.showsThumb())
            return;
        const double w = m_scroll->thumbWidth();
        // Centred in a 14-pixel track, a thumb 2.4 wide starts at 5.8; without marks it ends 4
        // pixels before the edge.
        const double x = withMarks ? (width() - w) / 2 : width() - 4 - w;
        const QRectF thumb(x, geometry.thumbTop(), w, geometry.thumbLength());
        QColor colour = m_scroll->tint().value_or(palette.ink);
        colour.setAlphaF(float(opacity()));
        KitPainting::fillRounded(painter, thumb, KitPainting::capsuleRadius(thumb), colour);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        pressY_ = event->position().y();
        // The press alone counts as a drag, so a click beside the thumb jumps there without any
        // move.
        m_scroll->drag(pressY_, pressY_);
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_scroll->drag(pressY_, event->position().y()); }
    void mouseReleaseEvent(QMouseEvent*) override { m_scroll->endDrag(); }

private:
    double targetOpacity() const
    {
        const bool lit = m_scroll->isActive() || m_scroll->isHovering();
        if (m_scroll->marks())
            return lit ? 0.6 : 0.45;
        return lit ? 0.7 : 0.5;
    }

    QuietScroll* m_scroll;
    QVariantAnimation fade_;
    double pressY_ = 0;
};

QuietScroll::QuietScroll(QWidget* parent)
    : QScrollArea(parent), m_probe(new ScrollProbe(&m_handle, this)), m_overlay(new ScrollOverlay(this))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The scroll view draws no ring, so it is never a stop of its own: Tab
    // goes straight to the first control inside, and the view still scrolls
    // to whichever control takes the keyboard.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_active = false;
        m_overlay->relight();
    });
    // Connected before attaching, since attach measures at once and its report would be lost. The
    // overlay must exist by then, as apply uses it.
    connect(m_probe, &ScrollProbe::changed, this, &QuietScroll::apply);
    m_probe->attach(viewport());
    placeOverlay();
}

QuietScroll::~QuietScroll() = default;

void QuietScroll::setContent(QWidget* content)
{
    // The content must not be null. setWidget deletes the content set before and turns background
    // filling on, so the fill can only be switched off after it.
    setWidget(content);
    // The scroll view takes its window's ground, like every kit view.
    content->setAutoFillBackground(false);
    LookScope::refresh(content);
    // The probe watches the content's size too, so it attaches afresh.
    m_probe->detach();
    m_probe->attach(viewport());
}

void QuietScroll::setTint(std::optional<QColor> tint)
{
    m_tint = std::move(tint);
    m_overlay->update();
}

// With a maximum of 1000, a viewport 400 high and a reach of 0.5, `more` runs at each change to a
// value from 800 on. It can run many times there, and each call of this method adds a further
// check beside the earlier ones.
void QuietScroll::onNearEnd(double reach, std::function<void()> more, AfterLayout afterLayout)
{
    QScrollBar* bar = verticalScrollBar();
    const auto check = [this, bar, reach, more = std::move(more)] {
        if (bar->value() >= bar->maximum() - int(viewport()->height() * reach))
            more();
    };
    connect(bar, &QScrollBar::valueChanged, this, check);
    // When `more` lengthens the content, the range changes and the check runs again, so batches
    // follow until the end is out of reach or nothing is added.
    connect(bar, &QScrollBar::rangeChanged, this, check,
            afterLayout == AfterLayout::checkNextTurn ? Qt::QueuedConnection : Qt::AutoConnection);
}

void QuietScroll::setThumbWidth(double width)
{
    m_width = width;
    placeOverlay();
}

void QuietScroll::setMarks(std::optional<QList<ScrollMark>> marks)
{
    m_marks = std::move(marks);
    placeOverlay();
    m_overlay->relight();
}

void QuietScroll::apply(const ScrollGeometry& geometry)
{
    const bool moved =
        geometry.offset != m_geometry.offset || std::isnan(geometry.offset) || std::isnan(m_geometry.offset);
    m_geometry = geometry;
    if (moved)
        wake();
    // A change of length alone alters the thumb without waking it, so the repaint is asked for
    // either way.
    m_overlay->update();
}

void QuietScroll::wake()
{
    m_active = true;
    // Starting a running timer sets it back to the full interval, so each scroll puts off the
    // dimming.
    m_settle.start();
    m_overlay->relight();
}

void QuietScroll::drag(double startY, double currentY)
{
    if (m_geometry.range() <= 1 || m_geometry.travel() <= 0)
        return;
    // The anchor is taken once per drag: scrolling changes m_geometry under way, and later moves
    // are still measured from where the drag began.
    if (!m_dragFrom)
        m_dragFrom = m_geometry.dragAnchor(startY);
    if (!m_dragFrom || !m_handle.scroll)
        return;
    m_handle.scroll->verticalScrollBar()->setValue(int(std::lround(m_geometry.draggedOffset(*m_dragFrom, currentY))));
}

void QuietScroll::endDrag()
{
    m_dragFrom.reset();
}

void QuietScroll::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    m_overlay->relight();
    QScrollArea::enterEvent(event);
}

void QuietScroll::leaveEvent(QEvent* event)
{
    m_hovering = false;
    m_overlay->relight();
    QScrollArea::leaveEvent(event);
}

void QuietScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeOverlay();
}

void QuietScroll::placeOverlay()
{
    const bool withMarks = m_marks.has_value();
    // The margins come first because they change the viewport's geometry read below. With marks
    // the overlay stands in the freed strip beside the viewport; without, it covers the viewport's
    // last pixels, 7 of them for a thumb 2.4 wide.
    setViewportMargins(0, 0, withMarks ? int(markTrackWidth) : 0, 0);
    const QRect view = viewport()->geometry();
    const int height = std::max(0, view.height());
    if (withMarks) {
        m_overlay->setGeometry(view.right() + 1, view.top(), int(markTrackWidth), height);
    } else {
        const int width = int(std::ceil(m_width)) + 4;
        m_overlay->setGeometry(view.right() + 1 - width, view.top(), width, height);
    }
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !withMarks);
    m_overlay->raise();
    m_overlay->update();
}

#include "moc_quiet_scroll.cpp"
