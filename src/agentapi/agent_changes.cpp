#include "agentapi/agent_changes.h"

#include <ranges>

using namespace Qt::StringLiterals;

AgentChanges::AgentChanges(std::function<QDateTime()> now, std::chrono::milliseconds hideAfter, QObject* parent)
    : QObject(parent), m_now(std::move(now))
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(hideAfter);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { setShownID(std::nullopt); });
}

void AgentChanges::record(const QString& client, const QString& summary, Revert revert)
{
    m_changes.append(Change{QUuid::createUuid(), m_now(), client, summary, std::move(revert), false});
    if (m_changes.size() > capacity)
        m_changes.remove(0, m_changes.size() - capacity);
    Q_EMIT changesChanged();
    show(m_changes.last().id);
}

void AgentChanges::show(const std::optional<QUuid>& id)
{
    setShownID(id);
    m_hideTimer.stop();
    if (id)
        m_hideTimer.start();
}

void AgentChanges::setShownID(const std::optional<QUuid>& id)
{
    if (m_shownID == id)
        return;
    m_shownID = id;
    Q_EMIT shownIDChanged();
}

QList<AgentChanges::Change> AgentChanges::burst() const
{
    if (!m_shownID)
        return {};
    const auto shown = std::ranges::find(m_changes, *m_shownID, &Change::id);
    if (shown == m_changes.end())
        return {};
    QList<Change> result;
    QDateTime cursor = shown->at;
    for (auto it = std::make_reverse_iterator(shown + 1); it != m_changes.rend(); ++it) {
        if (it->client != shown->client || it->at.msecsTo(cursor) > burstGapMillis)
            break;
        if (!it->isUndone)
            result.prepend(*it);
        cursor = it->at;
    }
    return result;
}

bool AgentChanges::burstCanUndo() const
{
    return std::ranges::any_of(burst(), [](const Change& change) { return bool(change.revert); });
}

void AgentChanges::undoBurst()
{
    for (const Change& change : burst() | std::views::reverse)
        undo(change.id);
    show(std::nullopt);
}

std::optional<AgentChanges::Undo> AgentChanges::undo(const QUuid& id)
{
    const auto logged = std::ranges::find(m_changes, id, &Change::id);
    if (logged == m_changes.end() || !logged->canUndo())
        return std::nullopt;
    Undo outcome{*logged, std::nullopt};
    // Taken out of the log before it runs, so that it can never run twice.
    const Revert revert = std::exchange(logged->revert, {});
    outcome.refusal = revert();
    if (outcome.refusal) {
        // The user's edit stands; the change is settled and nobody can undo it any more.
        logged->revert = {};
    } else {
        logged->revert = revert;
        logged->isUndone = true;
    }
    Q_EMIT changesChanged();
    return outcome;
}

void AgentChanges::reinstate(const QUuid& id)
{
    const auto logged = std::ranges::find(m_changes, id, &Change::id);
    if (logged == m_changes.end() || !logged->isUndone)
        return;
    logged->isUndone = false;
    Q_EMIT changesChanged();
}

std::optional<AgentChanges::Undo> AgentChanges::undoLast(const QString& client)
{
    for (const Change& change : m_changes | std::views::reverse) {
        if (change.client == client && change.canUndo())
            return undo(change.id);
    }
    return std::nullopt;
}

QString AgentChanges::editedSince(const QString& title)
{
    return u'\u201C' + title + u"\u201D was edited after that change, so it was left as it is."_s;
}

#include "moc_agent_changes.cpp"
