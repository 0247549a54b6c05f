#include "ui/focus_ring.h"

#include "ui/kit_painting.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr double ringWidth = 2;
constexpr double ringRadius = 6;
// How far the ring stands outside its control where the parent has room.
constexpr int ringOutset = 3;

// The focus of a window coming and going, which leaves the control's own as it was.
bool byWindow(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

FocusRing::FocusRing(QWidget* control)
    : KitWidget(control->parentWidget() ? control->parentWidget() : control), m_control(control)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QWidget::hide();
}

void FocusRing::follow(QPointer<FocusRing>& ring, QWidget* control, const QFocusEvent& event, const QRect& area)
{
    const Qt::FocusReason reason = event.reason();
    const bool in = event.type() == QEvent::FocusIn;
    if (in && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        show(ring, control, area);
        return;
    }
    if (!ring)
        return;
    if (!byWindow(reason))
        ring->m_keyboard = false;
    if (in && ring->m_keyboard)
        ring->showOver(area);
    else
        ring->hide();
}

void FocusRing::show(QPointer<FocusRing>& ring, QWidget* control, const QRect& area)
{
    if (!ring)
        ring = new FocusRing(control);
    ring->showOver(area);
}

void FocusRing::followControl(QPointer<FocusRing>& ring, const QEvent& event, const QRect& area)
{
    if (!ring)
        return;
    switch (event.type()) {
    case QEvent::Move:
    case QEvent::Resize:
        ring->place(area);
        break;
    case QEvent::Hide:
        ring->hide();
        break;
    case QEvent::ParentChange:
        // Made again beside the control in its new place, when next needed.
        delete ring.data();
        break;
    default:
        break;
    }
}

void FocusRing::showOver(const QRect& area)
{
    m_keyboard = true;
    QWidget::show();
    place(area);
}

void FocusRing::place(const QRect& area)
{
    if (!m_control || isHidden())
        return;
    QWidget* host = parentWidget();
    const bool beside = host != m_control;
    const QRect mapped = beside ? area.translated(m_control->pos()) : area;
    setGeometry(beside ? mapped.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset).intersected(host->rect())
                       : mapped);
    raise();
}

bool FocusRing::isClickKey(const QKeyEvent& event)
{
    const int key = event.key();
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool FocusRing::clicks(const QKeyEvent& event)
{
    return isClickKey(event) && !event.isAutoRepeat();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
    const double radius = std::min(ringRadius, KitPainting::capsuleRadius(outer));
    painter.setPen(QPen(palette.accent, ringWidth));
    painter.drawRoundedRect(outer, radius, radius);
    const double gap = ringWidth / 2 + 0.5;
    const QRectF inner = outer.adjusted(gap, gap, -gap, -gap);
    const double innerRadius = std::max(0.0, radius - gap);
    painter.setPen(QPen(palette.bg, 1));
    painter.drawRoundedRect(inner, innerRadius, innerRadius);
}

#include "moc_focus_ring.cpp"
