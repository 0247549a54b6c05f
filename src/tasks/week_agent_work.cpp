/*
 * Puts an item of agent work into words for the week view and opens it, in the review gate when it
 * has a project and a pull request that is no draft, otherwise as a checkout in Code.
 */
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

// The project is required as well, because open() dereferences both pointers once this holds.
bool readyForReview(const Item& item)
{
    return item.pull && item.project && !item.pull->isDraft();
}

} // namespace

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
    // Reached just by a value outside the enumerators; leaving out a default case lets the
    // compiler warn about a new state without a label.
    return QString();
}

QString detail(const Item& item)
{
    QStringList parts;
    if (item.project)
        parts.append(item.project->name());
    parts.append(item.handoff.branch);
    if (item.pull) {
        // GitHub is the fallback: a missing project, a missing remote and any provider other than
        // "gitlab" all get its numbering.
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
    state.codeRequests().setCodeCheckoutRequest(item.path);
}

} // namespace AgentWork
