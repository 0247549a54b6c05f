#include "stackview/stack_actions.h"

#include "app/app_state.h"
#include "app/app_wide.h"

StackActions StackActions::of(AppWide& wide)
{
    return StackActions{.refresh = [&wide] { wide.askForPackageRead(); }};
}

StackActions StackActions::of(AppState& state)
{
    StackActions actions = of(state.wide());
    actions.focus = [&state](const QString& projectName, const std::optional<QUuid>& package) {
        if (package) {
            state.focusProject(projectName, *package);
            return;
        }
        state.place().setTavrinTab(TavrinTab::projects);
        state.dashboardRequests().setProjectCardRequest(projectName);
    };
    actions.handToAgent = [&state](Project& project, ProjectTask& task) {
        state.startHandover(project, task, AppState::Notice::shown, AppState::AgentView::terminal);
    };
    actions.openInTerminal = [&state](const QString& remotePath, const QString& command) {
        state.codeRequests().setCodeRequest(
            CodeRequests::Request{remotePath, std::nullopt, std::nullopt, command, std::nullopt});
        state.openSection(BenchSection::code);
    };
    return actions;
}
