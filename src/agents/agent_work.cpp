/*
 * Joins the handed-off worktrees with projects, tasks, pull requests and running sessions into one
 * sorted list. `items` goes through the handoffs, looks up the project by remote, then the task
 * and pull request by branch, and derives a state from what it found. `summary` and `needsUser`
 * work on that result and look nothing up again. The items point to model objects they do not own,
 * so they must not outlive them.
 */
#include "agents/agent_work.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"

#include <QFileInfo>

#include <algorithm>

namespace AgentWork {

namespace {

// Compares "owner/repo" without regard to case, so "Ann/App" matches "ann/app". When several live
// projects share a remote, the first in the list wins.
Project* projectOf(const QString& remotePath, const QList<Project*>& projects)
{
    const auto found = std::ranges::find_if(projects, [&](const Project* project) {
        const RemoteSource* remote = project->remote();
        return !project->isDeleted() && remote && !remote->isDeleted() &&
               (remote->owner() + u'/' + remote->repo()).toLower() == remotePath.toLower();
    });
    return found == projects.end() ? nullptr : *found;
}

// The project's oldest pull request on the branch.
PullRequestCache* pullOf(const Project& project, const QString& branch)
{
    QList<PullRequestCache*> pulls = project.livePullRequests();
    // Oldest first, so the search below stops at the earliest match; pull requests created at the
    // same time keep the project's order.
    std::ranges::stable_sort(pulls, {}, &PullRequestCache::createdAt);
    const auto found = std::ranges::find(pulls, branch, &PullRequestCache::headRefName);
    return found == pulls.end() ? nullptr : *found;
}

State sessionState(const QString& path, const Sessions& sessions)
{
    // A path with no entry defaults to `finished`, which here just means not asking. Asking is
    // tested first, so it wins even while the session is running.
    if (sessions.needsYou.value(path, AgentSignal::Kind::finished) == AgentSignal::Kind::asking)
        return State::asking;
    return sessions.running.contains(path) ? State::working : State::idle;
}

} // namespace

QList<Item> items(const AgentHandoff::Handoffs& handoffs, const QList<Project*>& projects, const Sessions& sessions)
{
    QList<Item> out;
    for (auto it = handoffs.cbegin(); it != handoffs.cend(); ++it) {
        // A removed worktree drops out by itself.
        if (!QFileInfo::exists(it.key()))
            continue;
        Item item{.path = it.key(), .handoff = it.value()};
        const QString& branch = item.handoff.branch;
        if (item.handoff.remotePath)
            item.project = projectOf(*item.handoff.remotePath, projects);
        if (item.project) {
            const QList<ProjectTask*> tasks = item.project->liveTasks();
            // The branch is wrapped in an optional to match `branchName`; a task without a branch
            // never equals it.
            const auto task = std::ranges::find(tasks, std::optional(branch), &ProjectTask::branchName);
            item.task = task == tasks.end() ? nullptr : *task;
            // A finished task takes its worktree off the list, whatever its pull request or
            // session says.
            if (item.task && item.task->column() == TaskColumn::done)
                continue;
            item.pull = pullOf(*item.project, branch);
        }
        // A pull request that is no draft outranks the session, even a running one. `item.project`
        // is set here, since a pull request is only looked up within a project. The review is
        // judged against the present head commit and file count.
        if (item.pull && !item.pull->isDraft()) {
            const ReviewRecord* review = item.project->reviewRecord(*item.pull);
            const bool read = review && review->isComplete(item.pull->headRefOid(), item.pull->changedFileCount());
            item.state = read ? State::read : State::back;
        } else {
            item.state = sessionState(item.path, sessions);
        }
        out.append(item);
    }
    // Canonically equivalent titles sort as equal; no locale's collation.
    std::ranges::stable_sort(out, [](const Item& a, const Item& b) {
        // The order in which `State` declares its values is the order of the groups, so moving one
        // there rearranges this list.
        if (a.state != b.state)
            return a.state < b.state;
        return title(a).normalized(QString::NormalizationForm_C) < title(b).normalized(QString::NormalizationForm_C);
    });
    return out;
}

std::optional<QString> summary(const QList<Item>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    QString text =
        items.size() == 1 ? QStringLiteral("1 with an agent") : QStringLiteral("%1 with agents").arg(items.size());
    // States with no items are left out: three items, one back and none asking, give "3 with
    // agents · 1 back to read".
    const auto count = [&items](State state) {
        return std::ranges::count_if(items, [state](const Item& item) { return item.state == state; });
    };
    if (const auto back = count(State::back))
        text += QStringLiteral(u" \u00B7 %1 back to read").arg(back);
    if (const auto asking = count(State::asking))
        text += QStringLiteral(u" \u00B7 %1 asking").arg(asking);
    return text;
}

bool needsUser(const Item& item)
{
    return item.state == State::back || item.state == State::asking;
}

QString title(const Item& item)
{
    // The task's present title wins, so renaming the task shows here; the handoff's own title
    // serves when no task has the branch.
    return item.task ? item.task->title() : item.handoff.title;
}

} // namespace AgentWork
