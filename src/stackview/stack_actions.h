#pragma once

#include "stackview/command_block.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class AppWide;
class Project;
class ProjectTask;

// What the stack screens ask of the bench around them. `refresh` asks for the
// account's stack to be read again; where nobody supplies it, it does nothing.
// `focus` asks the projects tab to open a project's card, on one package when
// one is named. `handToAgent` hands a saved task of a bench project to a coding
// agent, and `openInTerminal` types a command into a terminal of the
// repository's checkout; where they are empty, nothing offers them.
struct StackActions {
    std::function<void()> refresh = [] {};
    std::function<void(const QString& projectName, const std::optional<QUuid>& package)> focus =
        [](const QString&, const std::optional<QUuid>&) {};
    std::function<void(Project& project, ProjectTask& task)> handToAgent;
    CommandBlock::OpenInTerminal openInTerminal;

    // The bench's own: a refresh moves the app-wide packages token on, and the
    // bench's background work reads the stack again when it moves.
    static StackActions of(AppWide& wide);
    // A window's: the refresh above, and the window's projects tab, code
    // section and hand-over to an agent.
    static StackActions of(AppState& state);
};
