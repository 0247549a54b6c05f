#include "forge/issue_import.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"

#include <QSet>

namespace {

// Past this many open issues the read's list is cut short, so a task whose
// issue is missing from it may still be open.
constexpr qint64 closingLimit = 50;

QString issueRef(qint64 number)
{
    return u'#' + QString::number(number);
}

} // namespace

void importIssues(qint64 totalCount, const QList<Issue>& issues, Project& project)
{
    RemoteSource* remote = project.remote();
    if (!remote)
        return;
    const QStringList known = remote->importedIssueIDs();
    QSet<QString> imported(known.begin(), known.end());

    QSet<QString> openRefs;
    for (const Issue& issue : issues) {
        if (issue.state == Issue::State::closed)
            continue;
        openRefs.insert(issueRef(issue.number));
        if (imported.contains(issue.id))
            continue;
        const double sortIndex = project.nextSortIndex(TaskColumn::todo);
        auto task = ModelObject::make<ProjectTask>(issue.title, QString(), TaskColumn::todo, Priority::medium,
                                                   NextKind::doIt, std::nullopt, issue.createdAt, sortIndex);
        task->setIssueRef(issueRef(issue.number));
        task->setIsUnseen(true);
        task->setProject(&project);
        imported.insert(issue.id);
    }

    if (issues.size() >= totalCount && totalCount <= closingLimit)
        for (ProjectTask* task : project.liveTasks())
            if (task->issueRef() && task->column() != TaskColumn::done && !openRefs.contains(*task->issueRef()))
                task->setColumn(TaskColumn::done);

    remote->setImportedIssueIDs(QStringList(imported.begin(), imported.end()));
}
