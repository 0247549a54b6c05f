/*
 * Pairs two step buttons and turns their clicks into one signal carrying the direction. A single
 * opacity effect on the parent fades both buttons together with their enabled state.
 */
#include "screenkit/change_stepper.h"

#include "screenkit/change_step_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace {

constexpr double withoutChanges = 0.4;

} // namespace

ChangeStepper::ChangeStepper(QWidget* parent)
    : QWidget(parent), m_previous(new ChangeStepButton(-1, this)), m_next(new ChangeStepButton(1, this))
{
    auto* steps = new QHBoxLayout(this);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(4);
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    // Must be installed before setHasChanges runs below, which casts the effect and uses it
    // without a null check. The widget owns it.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    connect(m_previous, &ChangeStepButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_next, &ChangeStepButton::clicked, this, [this] { Q_EMIT stepped(1); });
    setHasChanges(false);
}

void ChangeStepper::setHasChanges(bool hasChanges)
{
    m_previous->setEnabled(hasChanges);
    m_next->setEnabled(hasChanges);
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(hasChanges ? 1.0 : withoutChanges);
}

#include "moc_change_stepper.cpp"
