/*
 * Keeps each project's batch-upgrade task in step with its report. syncUpgradeTasks() does this
 * for all projects that qualify and fileAndSave() for one; both read the report through reportOf()
 * and leave the change to fileUpgradeTask(), which files, rewrites or withdraws the task that
 * batchTask() finds. That method only changes objects in memory, and its two callers do the
 * saving. The task's note is the text of installCommands(), and commandCount() later reads that
 * text back to judge whether a rewrite names more packages.
 */
#include "model/bench_save.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/log.h"
#include "platform/store/model_context.h"
#include "stack/upgrade_command.h"
#include "stack/upgrade_report.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString packageCount(qsizetype count)
{
    return count == 1 ? u"1 package"_s : QString::number(count) + u" packages"_s;
}

// Drops the reason for a refusal, since the note simply leaves such a package out.
std::optional<QString> cardCommand(const CardPackage& card)
{
    const auto line = UpgradeCommand::command(UpgradeStep{card.name, card.from, card.to, std::nullopt}, card.registry);
    return line ? std::optional(*line) : std::nullopt;
}

// Counts by name alone, so the same name in two registries, or in both lists, counts once.
int distinctNames(const QList<CardPackage>& ready, const QList<CardPackage>& separate)
{
    QSet<QString> names;
    for (const QList<CardPackage>* group : {&ready, &separate}) {
        for (const CardPackage& card : *group)
            names.insert(card.name);
    }
    return int(names.size());
}

// The report of the project's repository; none when it has no live remote.
std::expected<std::optional<UpgradeReport>, StoreError> reportOf(const Project& project, const ModelContext& context)
{
    const RemoteSource* remote = project.remote();
    if (!remote || remote->isDeleted())
        return std::nullopt;
    return UpgradeReport::load(remote->key(), context);
}

} // namespace

QString UpgradeReport::taskTitle(const QList<CardPackage>& ready, const QList<CardPackage>& separate)
{
    const qsizetype r = ready.size();
    const qsizetype s = separate.size();
    // Tested before the group wordings, so that a lone package is named with its version whichever
    // list it is in.
    if (r + s == 1) {
        const CardPackage& card = r == 1 ? ready.first() : separate.first();
        return u"Upgrade "_s + card.name + u" to "_s + card.to;
    }
    if (s == 0)
        return u"Upgrade "_s + packageCount(r) + u" together"_s;
    if (r > 0)
        return u"Upgrade "_s + packageCount(r) + u" together, "_s + QString::number(s) + u" separately"_s;
    // Reached only when nothing is ready as a batch and at least two packages are separate.
    return u"Upgrade "_s + packageCount(s) + u", one at a time"_s;
}

// The same cards in the same order give the same text, which fileUpgradeTask() relies on when it
// compares notes to see whether anything changed.
QString UpgradeReport::installCommands(const QList<CardPackage>& ready, const QList<CardPackage>& separate)
{
    QStringList lines;
    if (const auto batch = UpgradeCommand::batchCommand(ready, u"npm"_s))
        lines.append(*batch);
    for (const CardPackage& card : ready) {
        if (card.registry == u"npm"_s)
            continue;
        if (const auto line = cardCommand(card))
            lines.append(*line);
    }
    if (!separate.isEmpty()) {
        lines.append(u"Separately:"_s);
        for (const CardPackage& card : separate) {
            if (const auto line = cardCommand(card))
                lines.append(*line);
        }
    }
    return lines.join(u'\n');
}

int UpgradeReport::commandCount(const QString& note)
{
    int count = 0;
    for (const QString& line : note.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"npm install"_s))
            count += int(line.split(u' ', Qt::SkipEmptyParts).size()) - 2;
        else if (line.startsWith(u"pip "_s) || line.startsWith(u"composer "_s) || line.startsWith(u"bundle "_s) ||
                 line.startsWith(u"cargo "_s))
            ++count;
    }
    return count;
}

ProjectTask* UpgradeReport::batchTask(const Project& project)
{
    for (ProjectTask* task : project.liveTasks()) {
        if (task->upgradeKey() == batchKey && task->column() != TaskColumn::done)
            return task;
    }
    return nullptr;
}

bool UpgradeReport::fileUpgradeTask(Project& project, const std::optional<UpgradeSplit>& split, const QDateTime& now)
{
    if (!split)
        return false;
    ProjectTask* task = batchTask(project);
    if (!split->hasReady()) {
        if (!task || task->column() != TaskColumn::todo)
            return false;
        // Starts from tasks() rather than liveTasks(), so that tasks which aren't live keep their
        // place in the project's list. The task leaves that list before the context removes it.
        QList<ProjectTask*> tasks = project.tasks();
        tasks.removeAll(task);
        project.setTasks(tasks);
        if (ModelContext* context = task->modelContext())
            context->remove(task);
        qCWarning(lcTavrin, "Withdrew the upgrade task on %s", qPrintable(project.name()));
        return true;
    }

    const QString title = taskTitle(split->ready, split->readySeparately);
    const QString note = installCommands(split->ready, split->readySeparately);
    if (task) {
        // An unchanged task returns false without a new update time, so a repeated sync causes no
        // save.
        if (task->column() != TaskColumn::todo || (task->title() == title && task->note() == note))
            return false;
        // Must be worked out before setNote() replaces the old note. If that note counts 2
        // packages and the split now names 3, the task is marked unseen again; a new version of
        // the same 2 only rewrites it.
        const bool namesMore = commandCount(task->note()) < distinctNames(split->ready, split->readySeparately);
        task->setTitle(title);
        task->setNote(note);
        if (namesMore)
            task->setIsUnseen(true);
        task->setUpdatedAt(now);
        return true;
    }

    // A project outside a context has nowhere to insert a task, so none is filed.
    ModelContext* context = project.modelContext();
    if (!context)
        return false;
    auto made = ModelObject::make<ProjectTask>(title, note, TaskColumn::todo, Priority::medium, NextKind::doIt,
                                               std::nullopt, now, project.nextSortIndex(TaskColumn::todo));
    // The marker is what batchTask() looks for; without it the next sync would file a second task.
    made->setUpgradeKey(batchKey);
    made->setIsUnseen(true);
    made->setUpdatedAt(now);
    ProjectTask* filed = context->insert(made);
    filed->setProject(&project);
    qCWarning(lcTavrin, "Filed the upgrade task on %s: %s", qPrintable(project.name()), qPrintable(title));
    return true;
}

int UpgradeReport::syncUpgradeTasks(ModelContext& context, const QDateTime& now)
{
    const auto projects = context.fetch<Project>([](const Project& project) {
        return project.filesUpgrades() && project.remote() && project.stage() != Stage::done;
    });
    if (!projects)
        return 0;
    // Every report is read before any task changes: a failed read leaves all
    // tasks as they are rather than some.
    QList<std::pair<Project*, UpgradeSplit>> reports;
    for (Project* project : *projects) {
        const auto report = reportOf(*project, context);
        if (!report)
            return 0;
        // A project without a live remote or without a report is passed over; only a failed read
        // ends the whole sync.
        if (*report)
            reports.append({project, (*report)->split});
    }
    int changed = 0;
    for (const auto& [project, split] : reports) {
        if (fileUpgradeTask(*project, split, now))
            ++changed;
    }
    // One save covers all projects. The count returned is of tasks changed in memory, whatever the
    // outcome of the save.
    if (changed > 0)
        (void)saveBench(context, now);
    return changed;
}

std::expected<ProjectTask*, QString> UpgradeReport::fileAndSave(Project& project, ModelContext& context,
                                                                const QDateTime& now)
{
    // Two layers: the outer one fails when the caches can't be read, the inner one is empty when
    // there is no live remote or no report.
    const auto report = reportOf(project, context);
    if (!report)
        return std::unexpected(report.error().message());
    if (!*report || !(*report)->split.hasReady())
        return std::unexpected(u"Nothing of this project is ready to upgrade."_s);
    fileUpgradeTask(project, (*report)->split, now);
    ProjectTask* task = batchTask(project);
    if (!task)
        return std::unexpected(u"The upgrade task could not be filed."_s);
    // Saves even when the task didn't change, and a failed save returns the error instead of the
    // task.
    if (const auto saved = saveBench(context, now); !saved)
        return std::unexpected(saved.error().message());
    return task;
}
