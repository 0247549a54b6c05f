#include "app/tavrin_app.h"
#include "app/tavrin_app_delegate.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"
#include "terminal/terminal_sessions.h"

#include <gtest/gtest.h>

namespace {

// The app as main.cpp builds it counts, for its quit's question, the
// checkouts' shells of the whole app that run a program in front.
TEST(QuitWithTerminals, TheAppCountsTheShellsThatRunAProgram)
{
    ScopedHome home;
    TavrinApp app;
    ASSERT_TRUE(TavrinAppDelegate::runningTerminalPrograms) << "the app installs no count";
    TerminalSessions& sessions = TerminalSessions::shared();
    ShellSession* shell = sessions.open(home.root());
    ShellSession* idle = sessions.open(home.root());
    shell->terminal().process().write("sleep 1000\n");
    EXPECT_TRUE(waitUntil([] { return TavrinAppDelegate::runningTerminalPrograms() == 1; }))
        << TavrinAppDelegate::runningTerminalPrograms() << " counted";
    sessions.close(shell);
    EXPECT_EQ(TavrinAppDelegate::runningTerminalPrograms(), 0);
    sessions.close(idle);
}

} // namespace
