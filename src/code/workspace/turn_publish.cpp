#include "code/workspace/turn_publish.h"

#include "code/workspace/checkout_agents.h"
#include "code/workspace/handoff_store.h"

#include "platform/background_work.h"
#include "platform/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace {

// Shared by every window, touched on the interface thread only: checkouts
// whose after-turn publish runs, and those whose agent ended another turn
// meanwhile.
QSet<QString>& publishingNow()
{
    static QSet<QString> paths;
    return paths;
}

QSet<QString>& publishAgain()
{
    static QSet<QString> paths;
    return paths;
}

// Ends a run, in every outcome: turns that ended during it are served by one
// more run, which sees their commits, while the workspace that ran it lives.
void finishAfterTurn(const QString& path, TurnPublish* publish)
{
    publishingNow().remove(path);
    const bool again = publishAgain().remove(path);
    if (again && publish)
        publish->publishAfterTurn(path);
}

} // namespace

TurnPublish::TurnPublish(HandoffStore& handoffs, const Defaults& defaults, QObject* parent)
    : QObject(parent), m_handoffs(handoffs), m_defaults(defaults)
{}

void TurnPublish::say(const QString& notice, WorkspaceMessages::Lead lead) const
{
    if (tell)
        tell(notice, lead);
}

void TurnPublish::publishAfterTurn(const QString& path)
{
    const QString key = QDir::cleanPath(path);
    const auto found = m_handoffs.handoffs().constFind(key);
    if (found == m_handoffs.handoffs().cend())
        return;
    if (publishingNow().contains(key)) {
        publishAgain().insert(key);
        return;
    }
    publishingNow().insert(key);
    const AgentHandoff::Handoff record = *found;
    // The run outlives a window closed meanwhile, so the bookkeeping ends.
    const auto run = [self = QPointer(this), publish = publishBranch, record, key,
                       chosen = CheckoutAgents::agentOf(m_defaults, key)](const QStringList& tokens) {
        runInBackground(
            QCoreApplication::instance(), [publish, record, key, tokens] { return publish(record, key, tokens); },
            [self, key, record, chosen](const AgentHandoff::Published& published) {
                qCWarning(lcHandoff).noquote() << "After a turn on" << record.branch + u':' << published.text();
                if (self)
                    self->afterTurnPublished(key, record, chosen, published);
                else
                    finishAfterTurn(key, nullptr);
            });
    };
    if (record.remotePath && remoteTokens)
        remoteTokens(*record.remotePath, QCoreApplication::instance(), run);
    else
        run({});
}

void TurnPublish::afterTurnPublished(const QString& path, const AgentHandoff::Handoff& record, CodingAgent agent,
                                     const AgentHandoff::Published& published)
{
    using Kind = AgentHandoff::Published::Kind;
    if (published.kind == Kind::failed)
        say(record.branch + QStringLiteral(" wasn't pushed: ") + published.message);
    const bool onOrigin = published.kind == Kind::upToDate || published.kind == Kind::pushed;
    if (!onOrigin || record.pullRequest || !record.remotePath || !openDraft) {
        finishAfterTurn(path, this);
        return;
    }
    openDraft(record, agent, [self = QPointer(this), path, branch = record.branch](DraftOpened opened) {
        if (self) {
            if (!opened) {
                self->say(QStringLiteral("The draft pull request for ") + branch + QStringLiteral(" wasn't opened: ") +
                              opened.error().reason,
                          opened.error().lead);
            } else if (self->m_handoffs.contains(path)) {
                // Stored on the record as it is now; one forgotten meanwhile
                // gets nothing.
                AgentHandoff::Handoff now = self->m_handoffs.handoffs().value(path);
                now.pullRequest = *opened;
                self->m_handoffs.set(path, now);
            }
        }
        finishAfterTurn(path, self);
    });
}

#include "moc_turn_publish.cpp"
