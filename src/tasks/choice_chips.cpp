#include "tasks/choice_chips.h"

#include "ui/arrow_focus_group.h"
#include "ui/look_scope.h"
#include "ui/select_chip.h"

#include <QHBoxLayout>

ChoiceChips::ChoiceChips(QList<Choice> choices, QWidget* parent) : KitWidget(parent), m_choices(std::move(choices))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    build();
}

void ChoiceChips::setSelected(std::optional<qsizetype> index)
{
    m_selected = index;
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(index == i);
    ArrowFocusGroup::moveStop(members(), index ? m_chips.value(*index) : nullptr);
}

QList<QWidget*> ChoiceChips::members() const
{
    return {m_chips.cbegin(), m_chips.cend()};
}

bool ChoiceChips::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        recolour();
    return KitWidget::event(event);
}

void ChoiceChips::build()
{
    const Look current = look();
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        auto* chip =
            new SelectChip(m_choices[i].title, m_choices[i].hue(current),
                           m_selected == i ? SelectChip::State::selected : SelectChip::State::unselected, this);
        connect(chip, &KitButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_row->insertWidget(int(i), chip);
        m_chips.append(chip);
    }
    // The row is one Tab stop, the chosen chip or the first, where the row
    // stands among the form's controls; the arrows move along the row.
    ArrowFocusGroup::join(members(), nullptr);
}

void ChoiceChips::recolour()
{
    // The chips stay, and with them their place in the Tab order.
    const Look current = look();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setHue(m_choices[i].hue(current));
}

#include "moc_choice_chips.cpp"
