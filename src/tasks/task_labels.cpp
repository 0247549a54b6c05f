/*
 * Supplies the ordered lists, texts and colours behind the choice chips of the task forms. The
 * order of each list is part of its contract: the forms build chips from it and later turn a
 * chip's index back into a value with the same list. Colours are handed over as functions of the
 * look, so they can follow a change of theme.
 */
#include "tasks/task_labels.h"

#include "tasks/task_board_column.h"
#include "ui/status_colors.h"

namespace {

QColor accentHue(const Look& look)
{
    return look.palette.accent;
}

} // namespace

QList<Priority> TaskLabels::priorities()
{
    return {Priority::high, Priority::medium, Priority::low};
}

QString TaskLabels::priorityTitle(Priority priority)
{
    switch (priority) {
    case Priority::high:
        return QStringLiteral("HIGH");
    case Priority::medium:
        return QStringLiteral("MED");
    case Priority::low:
        return QStringLiteral("LOW");
    }
    // Reached only for a value outside the enumerators handled above.
    return QString();
}

// Each colour function captures its priority by value, because it outlives the loop variable.
QList<ChoiceChips::Choice> TaskLabels::priorityChoices()
{
    QList<ChoiceChips::Choice> choices;
    for (Priority priority : priorities())
        choices.append({priorityTitle(priority),
                        [priority](const Look& look) { return color(priority, look.theme, look.palette); }});
    return choices;
}

QList<TaskColumn> TaskLabels::boardColumns()
{
    return {TaskColumn::todo, TaskColumn::doing, TaskColumn::review, TaskColumn::done};
}

QString TaskLabels::columnTitle(TaskColumn column)
{
    return TaskBoardColumn::head(column == TaskColumn::backlog ? TaskColumn::todo : column);
}

QList<ChoiceChips::Choice> TaskLabels::columnChoices()
{
    QList<ChoiceChips::Choice> choices;
    for (TaskColumn column : boardColumns())
        choices.append({columnTitle(column), accentHue});
    return choices;
}

QList<NextKind> TaskLabels::pickedKinds()
{
    return {NextKind::doIt, NextKind::decide, NextKind::dated, NextKind::blocked};
}

QList<ChoiceChips::Choice> TaskLabels::kindChoices()
{
    QList<ChoiceChips::Choice> choices;
    for (NextKind kind : pickedKinds())
        choices.append({glyph(kind) + QStringLiteral("  ") + label(kind).toUpper(),
                        [kind](const Look& look) { return color(kind, look.theme, look.palette); }});
    return choices;
}

QList<TaskLabels::Repeat> TaskLabels::repeats()
{
    return {{1, QStringLiteral("DAILY")},
            {7, QStringLiteral("WEEKLY")},
            {14, QStringLiteral("FORTNIGHTLY")},
            {30, QStringLiteral("MONTHLY")}};
}

// 7 gives WEEKLY, while an interval outside the list is spelled out: 10 gives EVERY 10 DAYS.
QString TaskLabels::repeatLabel(int days)
{
    const QList<Repeat> all = repeats();
    const auto found = std::ranges::find(all, days, &Repeat::days);
    return found != all.end() ? found->label : QStringLiteral("EVERY %1 DAYS").arg(days);
}

// NO comes first, so every repeat sits one place later here than in repeats().
QList<ChoiceChips::Choice> TaskLabels::repeatChoices()
{
    QList<ChoiceChips::Choice> choices{{QStringLiteral("NO"), accentHue}};
    for (const Repeat& repeat : repeats())
        choices.append({repeat.label, accentHue});
    return choices;
}
