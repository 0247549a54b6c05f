#pragma once

#include "code/workspace/agent_handoff.h"

#include <QList>
#include <QString>

#include <optional>

class AppState;
class Project;
class ProjectTask;
class PullRequestCache;

// The work that coding agents hold on this computer, one item per recorded
// hand-off whose checkout still exists, with the project, task and pull
// request it belongs to and where it stands.
namespace AgentWork {

// In this order on the list.
enum class State { back, asking, read, working, idle };

struct Item {
    QString path;
    AgentHandoff::Handoff handoff;
    Project* project = nullptr;
    ProjectTask* task = nullptr;
    PullRequestCache* pull = nullptr;
    State state = State::idle;
};

// The items of the records among the projects, by state and then by title.
// Items whose task is done are left out. No agent sessions run inside this
// app yet, so an item without a pull request ready for review is stopped.
QList<Item> items(const AgentHandoff::Handoffs& handoffs, const QList<Project*>& projects);

// "2 with agents · 1 back to read"; none without items.
std::optional<QString> summary(const QList<Item>& items);
// Whether an item waits for the user: back to read or asking.
bool needsUser(const Item& item);

// The task's title, else the hand-off's.
QString title(const Item& item);
QString stateLabel(State state);
// The project, branch and pull request reference that are present.
QString detail(const Item& item);
QString tip(const Item& item);

// Goes where the item's next step is: the review gate of a pull request that
// is no draft, else the agent's checkout in Code.
void open(const Item& item, AppState& state);

} // namespace AgentWork
