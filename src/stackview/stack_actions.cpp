#include "stackview/stack_actions.h"

#include "app/app_wide.h"

StackActions StackActions::of(AppWide& wide)
{
    return StackActions{.refresh = [&wide] { wide.setPackagesToken(wide.packagesToken() + 1); }};
}
