#pragma once

#include "agents/agent_work.h"

#include <QList>
#include <QString>

#include <optional>

class AppState;
class Project;
class ProjectTask;
class PullRequestCache;

// How the week view shows the work in agents' hands and where an item leads.
namespace AgentWork {

QString stateLabel(State state);
// The project, branch and pull request reference that are present.
QString detail(const Item& item);
QString tip(const Item& item);

// Goes where the item's next step is: the review gate of a pull request that
// is no draft, else the agent's checkout in Code.
void open(const Item& item, AppState& state);

} // namespace AgentWork
