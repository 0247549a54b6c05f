#include "code/workspace/agent_signal.h"

#include "code/workspace/agent_handoff.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/remote_source.h"
#include "platform/uuid_text.h"

#include <QStringList>

namespace {

// Notes and descriptions are quoted up to this many characters.
constexpr qsizetype quotedLength = 1500;

QString pullRequestPolicy(const QString& branch)
{
    return QStringLiteral("Pull requests come back to the person through Tavrin, which shows each one on the "
                          "project's card and in its gate, where they read it through and merge it. So don't offer "
                          "to open one, or run gh pr create: when the work is committed, say it's ready on ") +
           branch +
           QStringLiteral(", and that they can open its pull request from Tavrin \u2014 the Open Pull Request button "
                          "in the pull requests list in Code, as a draft if they like. If they ask you to open it "
                          "anyway, go ahead.");
}

} // namespace

QString AgentSignal::projectContext(const Project& project, const ProjectTask* task,
                                    const std::optional<QString>& branch)
{
    QStringList lines{QStringLiteral("This checkout is the Tavrin project \u201C%1\u201D (project id %2).")
                          .arg(project.name(), uuidText(project.id()))};
    if (const QString detail = project.detail().trimmed(); !detail.isEmpty())
        lines.append(QStringLiteral("What it is, and what done looks like: ") + detail.left(quotedLength));
    const bool taskHasBranch = task && task->branchName();
    if (task) {
        lines.append(QStringLiteral("This branch is for its task \u201C%1\u201D (task id %2)")
                         .arg(task->title(), uuidText(task->id())) +
                     (task->issueRef() ? QStringLiteral(", from issue ") + *task->issueRef() : QString()) + u'.');
        if (taskHasBranch)
            lines.append(AgentHandoff::workInstructions(*task->branchName()));
        if (const QString note = task->note().trimmed(); !note.isEmpty())
            lines.append(QStringLiteral("The task's note: ") + note.left(quotedLength));
    }
    const RemoteSource* remote = project.remote();
    if (!taskHasBranch && branch && remote && !remote->isDeleted() && *branch != remote->cachedDefaultBranch())
        lines.append(pullRequestPolicy(*branch));
    return lines.join(u'\n') + u'\n';
}
