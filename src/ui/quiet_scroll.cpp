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
    explicit ScrollOverlay(QuietScroll* scroll) : KitWidget(scroll), scroll_(scroll)
    {
        fade_.setDuration(200);
        fade_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // The thumb's opacity follows whether the scroller is lit, easing over 0.2 s.
    void relight()
    {
        const double target = targetOpacity();
        if (fade_.endValue().isValid() && fade_.endValue().toDouble() == target)
            return;
        fade_.stop();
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
        const ScrollGeometry geometry = scroll_->scrollGeometry();
        const Palette palette = look().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool withMarks = scroll_->marks().has_value();
        if (withMarks) {
            const double trackHeight = height();
            const double content = std::max(1.0, geometry.content);
            for (const ScrollMark& mark : *scroll_->marks()) {
                const double top = mark.top / content * trackHeight;
                const double h = std::max(2.0, (mark.bottom - mark.top) / content * trackHeight);
                painter.fillRect(QRectF(5, top, width() - 5, h), mark.color);
            }
        }
        if (!geometry.showsThumb())
            return;
        const double w = scroll_->thumbWidth();
        const double x = withMarks ? (width() - w) / 2 : width() - 4 - w;
        const QRectF thumb(x, geometry.thumbTop(), w, geometry.thumbLength());
        QColor colour = scroll_->tint().value_or(palette.ink);
        colour.setAlphaF(float(opacity()));
        KitPainting::fillRounded(painter, thumb, KitPainting::capsuleRadius(thumb), colour);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        pressY_ = event->position().y();
        scroll_->drag(pressY_, pressY_);
    }
    void mouseMoveEvent(QMouseEvent* event) override { scroll_->drag(pressY_, event->position().y()); }
    void mouseReleaseEvent(QMouseEvent*) override { scroll_->endDrag(); }

private:
    double targetOpacity() const
    {
        const bool lit = scroll_->isActive() || scroll_->isHovering();
        if (scroll_->marks())
            return lit ? 0.6 : 0.45;
        return lit ? 0.7 : 0.5;
    }

    QuietScroll* scroll_;
    QVariantAnimation fade_;
    double pressY_ = 0;
};

QuietScroll::QuietScroll(QWidget* parent)
    : QScrollArea(parent), probe_(new ScrollProbe(&handle_, this)), overlay_(new ScrollOverlay(this))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] {
        active_ = false;
        overlay_->relight();
    });
    connect(probe_, &ScrollProbe::changed, this, &QuietScroll::apply);
    probe_->attach(viewport());
    placeOverlay();
}

QuietScroll::~QuietScroll() = default;

void QuietScroll::setContent(QWidget* content)
{
    setWidget(content);
    // The scroll view takes its window's ground, like every kit view.
    content->setAutoFillBackground(false);
    LookScope::refresh(content);
    // The probe watches the content's size too, so it attaches afresh.
    probe_->detach();
    probe_->attach(viewport());
}

void QuietScroll::setTint(std::optional<QColor> tint)
{
    tint_ = std::move(tint);
    overlay_->update();
}

void QuietScroll::onNearEnd(double reach, std::function<void()> more, AfterLayout afterLayout)
{
    QScrollBar* bar = verticalScrollBar();
    const auto check = [this, bar, reach, more = std::move(more)] {
        if (bar->value() >= bar->maximum() - int(viewport()->height() * reach))
            more();
    };
    connect(bar, &QScrollBar::valueChanged, this, check);
    connect(bar, &QScrollBar::rangeChanged, this, check,
            afterLayout == AfterLayout::checkNextTurn ? Qt::QueuedConnection : Qt::AutoConnection);
}

void QuietScroll::setThumbWidth(double width)
{
    width_ = width;
    placeOverlay();
}

void QuietScroll::setMarks(std::optional<QList<ScrollMark>> marks)
{
    marks_ = std::move(marks);
    placeOverlay();
    overlay_->relight();
}

void QuietScroll::apply(const ScrollGeometry& geometry)
{
    const bool moved =
        geometry.offset != geometry_.offset || std::isnan(geometry.offset) || std::isnan(geometry_.offset);
    geometry_ = geometry;
    if (moved)
        wake();
    overlay_->update();
}

void QuietScroll::wake()
{
    active_ = true;
    settle_.start();
    overlay_->relight();
}

void QuietScroll::drag(double startY, double currentY)
{
    if (geometry_.range() <= 1 || geometry_.travel() <= 0)
        return;
    if (!dragFrom_)
        dragFrom_ = geometry_.dragAnchor(startY);
    if (!dragFrom_ || !handle_.scroll)
        return;
    handle_.scroll->verticalScrollBar()->setValue(int(std::lround(geometry_.draggedOffset(*dragFrom_, currentY))));
}

void QuietScroll::endDrag()
{
    dragFrom_.reset();
}

void QuietScroll::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    overlay_->relight();
    QScrollArea::enterEvent(event);
}

void QuietScroll::leaveEvent(QEvent* event)
{
    hovering_ = false;
    overlay_->relight();
    QScrollArea::leaveEvent(event);
}

void QuietScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeOverlay();
}

void QuietScroll::placeOverlay()
{
    const bool withMarks = marks_.has_value();
    setViewportMargins(0, 0, withMarks ? int(markTrackWidth) : 0, 0);
    const QRect view = viewport()->geometry();
    const int height = std::max(0, view.height());
    if (withMarks) {
        overlay_->setGeometry(view.right() + 1, view.top(), int(markTrackWidth), height);
    } else {
        const int width = int(std::ceil(width_)) + 4;
        overlay_->setGeometry(view.right() + 1 - width, view.top(), width, height);
    }
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, !withMarks);
    overlay_->raise();
    overlay_->update();
}
