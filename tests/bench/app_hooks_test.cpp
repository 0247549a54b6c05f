// What the app lends the process-wide sessions stays safe to call once the app
// is gone, as it is after a test that built one, or after the app's end while
// a session still winds down.

#include "agents/claude_sessions.h"
#include "app/tavrin_app.h"
#include "support/scoped_home.h"

#include <gtest/gtest.h>

namespace {

TEST(AppHooks, TheTerminalSessionsAskBeforeCommandsOnceTheAppIsGone)
{
    ScopedHome home;
    {
        TavrinApp app;
        ASSERT_TRUE(ClaudeSessions::shared().commandsIn) << "the app lends the sessions no commands";
    }
    ASSERT_TRUE(ClaudeSessions::shared().commandsIn);
    EXPECT_EQ(ClaudeSessions::shared().commandsIn(home.root()), CommandsAllowed::Commands::ask);
}

} // namespace
