#pragma once

#include "agents/agent_state_file.h"
#include "code/workspace/agent_handoff.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class Project;
class ProjectTask;
class PullRequestCache;

// The work that coding agents hold on this computer, one item per recorded
// hand-off whose worktree still exists, with the project, task and pull
// request it belongs to and where it stands. Built afresh from its inputs on
// every call, on the interface thread, as the model objects live there.
namespace AgentWork {

// In this order on the list: what needs the user first.
enum class State { back, asking, read, working, idle };

struct Item {
    QString path;
    AgentHandoff::Handoff handoff;
    Project* project = nullptr;
    ProjectTask* task = nullptr;
    PullRequestCache* pull = nullptr;
    State state = State::idle;
};

// What the agent sessions know of each checkout, by its path: the last signal
// its agent gave and whether its session runs.
struct Sessions {
    QHash<QString, AgentSignal::Kind> needsYou;
    QSet<QString> running;
};

// The items of the records among the projects, by state and then by title.
// Items whose task is done are left out. A pull request that is no draft
// decides the state (back, or read through at its head); otherwise the
// session does (asking, working, else idle).
QList<Item> items(const AgentHandoff::Handoffs& handoffs, const QList<Project*>& projects, const Sessions& sessions);

// "2 with agents · 1 back to read · 1 asking"; none without items.
std::optional<QString> summary(const QList<Item>& items);
// Whether an item waits for the user: back to read or asking.
bool needsUser(const Item& item);
// The task's title, else the hand-off's.
QString title(const Item& item);

} // namespace AgentWork
