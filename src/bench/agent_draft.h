#pragma once

#include "code/workspace/code_workspace.h"

#include <QList>

class AppWide;
class Project;

// The draft pull request that shows an agent's work on a handed-off branch
// once the branch is on origin: opened on the forge of the bench's project
// for the repository, through the forge services' sign-ins, unless one is
// open on the branch already.
namespace AgentDraft {

// Answers the change's number, or why none was opened, through `answer`.
void open(AppWide& wide, const QList<Project*>& projects, const AgentHandoff::Handoff& handoff, CodingAgent agent,
          std::function<void(TurnPublish::DraftOpened)> answer);

} // namespace AgentDraft
