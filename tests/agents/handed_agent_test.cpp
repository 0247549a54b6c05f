#include "agents/claude_sessions.h"
#include "agents/handed_agent.h"
#include "stub_agent_home.h"
#include "support/wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A registry of its own over a stub `claude` in a throwaway home.
class HandedAgentTest : public testing::Test {
protected:
    HandedAgentTest() { QDir().mkpath(m_checkout); }
    ~HandedAgentTest() override { m_sessions.stop(m_checkout); }

    // Starts the hand-over and answers whether the agent took it.
    std::shared_ptr<bool> handOver(const QString& prompt)
    {
        auto taken = std::make_shared<bool>(false);
        HandedAgent::start(m_sessions, {}, {.folder = m_checkout, .agent = CodingAgent::claude, .prompt = prompt},
                           [taken] { *taken = true; });
        return taken;
    }
    int starts() const { return int(m_home.recorded(u"starts"_s).split(u'\n', Qt::SkipEmptyParts).size()); }

    StubAgentHome m_home;
    QString m_checkout = m_home.path(u"work/app-task"_s);
    ClaudeSessions m_sessions{{.poll = 20ms, .stopPatience = 1s}};
};

// No agent there: one starts with the task; one that ran before and ended
// starts anew; one at work gets the task typed in, with no new program. The
// hand-over ends once the program is no longer running.
TEST_F(HandedAgentTest, TheTaskStartsAnAgentOrReachesTheOneAtWork)
{
    // Ends at once the first time, then reads what is typed.
    m_home.claude("[ \"$(wc -l < \"$d/starts\")\" -eq 1 ] && exit 0\n"
                  "while IFS= read -r line; do printf '%s\\n' \"$line\" >> \"$d/typed\"; done\n");
    const QString task = u"Please work on \u201Cthe 'tiles'\u201D"_s;
    const auto first = handOver(task);
    ASSERT_TRUE(waitUntil([&] { return *first; })) << "an agent that ended still holds the hand-over";
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(m_home.arguments().value(0), task);
    EXPECT_EQ(QDir(m_home.recorded(u"folder"_s)).canonicalPath(), QDir(m_checkout).canonicalPath());

    const auto again = handOver(u"Second go"_s);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.isRunning(m_checkout) && starts() == 2; }));
    EXPECT_EQ(m_home.arguments().value(0), u"Second go"_s);
    EXPECT_FALSE(*again);

    const auto third = handOver(u"Third, typed in"_s);
    ASSERT_TRUE(waitUntil([&] { return m_home.recorded(u"typed"_s).contains(u"Third, typed in"_s); }));
    EXPECT_EQ(starts(), 2);
    m_sessions.stop(m_checkout);
    EXPECT_TRUE(waitUntil([&] { return *again && *third; }));
}

} // namespace
