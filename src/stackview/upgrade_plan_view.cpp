/*
 * Builds a column of numbered rows from a list of upgrade steps, all of it in the constructor.
 * Each row has a name and a version jump, and below them a note, a command block or nothing,
 * depending on the step's kind and target. The widgets descend from the view and are deleted with
 * it; the plan is not kept, so a changed plan needs a new view.
 */
#include "stackview/upgrade_plan_view.h"

#include "stack/stack_color.h"
#include "stack/upgrade_command.h"
#include "stackview/command_block.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int planRowSpacing = 8;
constexpr int planTopPadding = 4;
constexpr int planNumberWidth = 16;
constexpr int planLineSpacing = 8;
constexpr int planPartSpacing = 3;

QWidget* planStepRow(qsizetype position, const UpgradeStep& step, const QString& registry,
                     UpgradePlanView::Commands commands, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(planRowSpacing);

    auto* number = new StyledLabel(QString::number(position) + u"."_s, GSFont::monoTiny,
                                   StyledLabel::fixed(StackColor::stackSlate), row);
    // Right alignment in a minimum width makes numbers narrower than 16 end at the same edge.
    number->setAlignment(Qt::AlignRight | Qt::AlignTop);
    number->setMinimumWidth(planNumberWidth);
    line->addWidget(number, 0, Qt::AlignTop);

    // Made without a parent: addLayout() below hands it to the row's layout, while the labels
    // already belong to the row.
    auto* parts = new QVBoxLayout;
    parts->setSpacing(planPartSpacing);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(planLineSpacing);
    heading->addWidget(new StyledLabel(step.name, GSFont::small, StyledLabel::fixed(StackColor::stackPaper), row));
    heading->addWidget(new StyledLabel(UpgradePlanView::jumpText(step), GSFont::monoTiny,
                                       StyledLabel::fixed(StackColor::stackSlate), row));
    heading->addStretch(1);
    parts->addLayout(heading);
    // A runtime step is never an install, whatever is asked for.
    if (step.kind == u"runtime"_s) {
        parts->addWidget(new StyledLabel(UpgradePlanView::runtimeNote, GSFont::monoTiny,
                                         StyledLabel::fixed(StackColor::faded(StackColor::stackPaper, 0.45)), row));
    } else if (commands == UpgradePlanView::Commands::shown && !step.to.isEmpty()) {
        // No command may come back for a step, and the row then ends at its heading.
        if (const auto command = UpgradeCommand::command(step, registry))
            parts->addWidget(new CommandBlock(*command, {.compact = true}, row));
    }
    line->addLayout(parts, 1);
    return row;
}

} // namespace

const QString UpgradePlanView::runtimeNote = u"environment change, not an install"_s;

UpgradePlanView::UpgradePlanView(const QList<UpgradeStep>& plan, const QString& registry, Commands commands,
                                 QWidget* parent)
    : KitWidget(parent)
{
    setObjectName(u"upgradePlan"_s);
    // Returns before a layout exists. The fixed zero size holds even if something shows the view
    // later.
    if (plan.size() < 2) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, planTopPadding, 0, 0);
    column->setSpacing(planRowSpacing);
    // Numbers count from 1 in the list's own order; nothing is sorted here.
    for (qsizetype i = 0; i < plan.size(); ++i)
        column->addWidget(planStepRow(i + 1, plan.at(i), registry, commands, this));
}

QString UpgradePlanView::jumpText(const UpgradeStep& step)
{
    // Only an absent `from` becomes the dash; an empty string in it is shown as it is.
    return step.from.value_or(u"—"_s) + u" → "_s + step.to;
}

#include "moc_upgrade_plan_view.cpp"
