#include "stackview/stack_actions.h"

#include "app/app_state.h"
#include "app/app_wide.h"

StackActions StackActions::of(AppWide& wide)
{
    return StackActions{.refresh = [&wide] { wide.setPackagesToken(wide.packagesToken() + 1); }};
}

StackActions StackActions::of(AppState& state)
{
    StackActions actions = of(state.wide());
    actions.focus = [&state](const QString& project, const QUuid& package) { state.focusProject(project, package); };
    return actions;
}
