#include "tasks/week_agent_work.h"

#include "app/app_state.h"
#include "model/project.h"
#include "model/project_task.h"
#include "model/provider.h"
#include "model/pull_request_cache.h"
#include "model/remote_source.h"
#include "model/review_record.h"

#include <QFileInfo>

#include <algorithm>

namespace AgentWork {

namespace {

bool readyForReview(const Item& item)
{
    return item.pull && item.project && !item.pull->isDraft();
}

} // namespace

QList<Item> items(const AgentHandoff::Handoffs& handoffs, const QList<Project*>& projects)
{
    QList<Item> out;
    for (auto it = handoffs.cbegin(); it != handoffs.cend(); ++it) {
        if (!QFileInfo(it.key()).isDir())
            continue;
        Item item{.path = it.key(), .handoff = it.value()};
        const QString& branch = item.handoff.branch;
        if (item.handoff.remotePath) {
            const auto project = std::ranges::find_if(projects, [&](const Project* p) {
                return !p->isDeleted() && p->remote() &&
                       p->remote()->fullName().compare(*item.handoff.remotePath, Qt::CaseInsensitive) == 0;
            });
            item.project = project == projects.end() ? nullptr : *project;
        }
        if (item.project) {
            for (ProjectTask* task : item.project->liveTasks())
                if (task->branchName() == branch)
                    item.task = task;
            if (item.task && item.task->column() == TaskColumn::done)
                continue;
            for (PullRequestCache* pull : item.project->livePullRequests())
                if (pull->headRefName() == branch)
                    item.pull = pull;
        }
        if (item.pull && !item.pull->isDraft()) {
            const ReviewRecord* review = item.project->reviewRecord(*item.pull);
            const bool read = review && review->isComplete(item.pull->headRefOid(), item.pull->changedFileCount());
            item.state = read ? State::read : State::back;
        }
        out.append(item);
    }
    std::ranges::stable_sort(out, [](const Item& a, const Item& b) {
        if (a.state != b.state)
            return a.state < b.state;
        return title(a) < title(b);
    });
    return out;
}

std::optional<QString> summary(const QList<Item>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    QString text =
        items.size() == 1 ? QStringLiteral("1 with an agent") : QStringLiteral("%1 with agents").arg(items.size());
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
    return item.task ? item.task->title() : item.handoff.title;
}

QString stateLabel(State state)
{
    switch (state) {
    case State::back:
        return QStringLiteral("Back to read");
    case State::asking:
        return QStringLiteral("Asking");
    case State::read:
        return QStringLiteral("Read, not merged");
    case State::working:
        return QStringLiteral("Working");
    case State::idle:
        return QStringLiteral("Stopped");
    }
    return QString();
}

QString detail(const Item& item)
{
    QStringList parts;
    if (item.project)
        parts.append(item.project->name());
    parts.append(item.handoff.branch);
    if (item.pull) {
        const RemoteSource* remote = item.project ? item.project->remote() : nullptr;
        const Provider provider = remote && remote->providerRaw() == u"gitlab" ? Provider::gitlab : Provider::github;
        parts.append(changeNumberText(provider, item.pull->number()));
    }
    return parts.join(QStringLiteral(u"  \u00B7  "));
}

QString tip(const Item& item)
{
    return item.pull && !item.pull->isDraft() ? QStringLiteral("Open it in the gate")
                                              : QStringLiteral("Open the agent's checkout in Code");
}

void open(const Item& item, AppState& state)
{
    if (readyForReview(item)) {
        state.openSection(BenchSection::planning);
        state.openGate(*item.project, *item.pull);
        return;
    }
    state.openSection(BenchSection::code);
    state.setCodeCheckoutRequest(item.path);
}

} // namespace AgentWork
