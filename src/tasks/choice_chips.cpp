#include "tasks/choice_chips.h"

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
}

bool ChoiceChips::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        build();
    return KitWidget::event(event);
}

void ChoiceChips::build()
{
    // A chip takes its hue when made: a new look makes the row again.
    for (SelectChip* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    const Look current = look();
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        auto* chip =
            new SelectChip(m_choices[i].title, m_choices[i].hue(current),
                           m_selected == i ? SelectChip::State::selected : SelectChip::State::unselected, this);
        connect(chip, &KitButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_row->insertWidget(int(i), chip);
        m_chips.append(chip);
    }
}
