/*
 * Animates the bar's value property, with the animation kept as a named child of the bar and no
 * state held here.
 */
#include "ui/scroll_glide.h"

#include <QPropertyAnimation>
#include <QScrollBar>

namespace {

const QString glideName = QStringLiteral("scrollGlide");

} // namespace

namespace ScrollGlide {

void to(QScrollBar& bar, int value, std::chrono::milliseconds duration, Motion motion)
{
    // The glide lives on the bar, so a later one finds it there.
    if (auto* running = bar.findChild<QPropertyAnimation*>(glideName, Qt::FindDirectChildrenOnly))
        running->stop();
    if (motion == Motion::reduced) {
        bar.setValue(value);
        return;
    }
    auto* glide = new QPropertyAnimation(&bar, "value", &bar);
    glide->setObjectName(glideName);
    glide->setDuration(int(duration.count()));
    glide->setEasingCurve(QEasingCurve::OutCubic);
    // Stopping the earlier glide left the bar where it had got to, so the new one goes on from
    // there without a jump.
    glide->setStartValue(bar.value());
    glide->setEndValue(value);
    // The animation deletes itself once stopped, or dies with the bar if that goes first.
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace ScrollGlide
