#include "terminal/terminal_sessions.h"

#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A registry of its own with shells in a throwaway home, so the user's
// profile neither slows them nor prints into them.
class TerminalSessionsTest : public testing::Test {
protected:
    void TearDown() override
    {
        for (ShellSession* session : m_sessions.sessions(m_checkout))
            m_sessions.close(session);
    }

    // Lets go of the sessions taken out, as the event loop would, so that a
    // check after it meets what the app meets.
    static void deleteRemoved() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QList<ShellSession*> openThree()
    {
        return {m_sessions.open(m_checkout), m_sessions.open(m_checkout), m_sessions.open(m_checkout)};
    }

    ScopedHome m_home;
    QString m_checkout = m_home.root();
    TerminalSessions m_sessions;
};

TEST_F(TerminalSessionsTest, TheFrontMarkMovesToWhatTakesTheRemovedPlace)
{
    const QList<ShellSession*> shells = openThree();
    EXPECT_EQ(m_sessions.activeSession(m_checkout), shells[2]);
    QPointer<ShellSession> first = shells[0];
    m_sessions.select(shells[0]);
    m_sessions.remove(shells[0]);
    deleteRemoved();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(m_sessions.activeSession(m_checkout), shells[1]);
    // Removing the front last one moves the mark to the new last.
    m_sessions.select(shells[2]);
    m_sessions.remove(shells[2]);
    deleteRemoved();
    EXPECT_EQ(m_sessions.activeSession(m_checkout), shells[1]);
    // Removing one that is gone, and already let go, changes nothing.
    QSignalSpy changes(&m_sessions, &TerminalSessions::changed);
    m_sessions.remove(shells[2]);
    EXPECT_EQ(changes.size(), 0);
    m_sessions.remove(shells[1]);
    deleteRemoved();
    EXPECT_TRUE(m_sessions.sessions(m_checkout).isEmpty());
    EXPECT_EQ(m_sessions.activeSession(m_checkout), nullptr);
}

TEST_F(TerminalSessionsTest, RemovingAnotherKeepsTheFrontAndNumbersNeverComeBack)
{
    const QList<ShellSession*> shells = openThree();
    m_sessions.close(shells[0]);
    deleteRemoved();
    EXPECT_EQ(m_sessions.activeSession(m_checkout), shells[2]);
    m_sessions.close(shells[2]);
    m_sessions.close(shells[1]);
    deleteRemoved();
    const ShellSession* next = m_sessions.open(m_checkout);
    EXPECT_TRUE(next->title().endsWith(QStringLiteral(" 4")));
}

TEST_F(TerminalSessionsTest, TheShellsOwnEndRemovesItOnce)
{
    ShellSession* shell = m_sessions.open(m_checkout);
    QSignalSpy changes(&m_sessions, &TerminalSessions::changed);
    shell->terminal().process().write("exit 0\n");
    ASSERT_TRUE(waitUntil([&] { return m_sessions.sessions(m_checkout).isEmpty(); }));
    deleteRemoved();
    // A barrier: a session opened after it shows the registry settled.
    m_sessions.open(m_checkout);
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(TerminalSessionsTest, TitlesFromTheProgramAreTrimmedAndBlankOnesIgnored)
{
    ShellSession* shell = m_sessions.open(m_checkout);
    shell->terminal().screen().write("\x1b]0;  \t  \x07");
    shell->terminal().screen().write("\x1b]0; \tbuilding\t \x07");
    ASSERT_TRUE(waitUntil([&] { return shell->title() == QStringLiteral("building"); })) << shell->title().toStdString();
    shell->terminal().screen().write("\x1b]0;   \x07");
    shell->terminal().screen().write("\x1b]2; two words \x07");
    ASSERT_TRUE(waitUntil([&] { return shell->title() != QStringLiteral("building"); }));
    EXPECT_EQ(shell->title(), QStringLiteral("two words"));
}

// Shells typed into as a user would, each in one of two checkouts, and how
// many of them the quit would cut short.
struct RunningProgramsRow {
    const char* name;
    QList<QByteArray> commands;
    qsizetype running;

    friend void PrintTo(const RunningProgramsRow& row, std::ostream* out) { *out << row.name; }
};

class RunningProgramsTest : public TerminalSessionsTest, public testing::WithParamInterface<RunningProgramsRow> {};

TEST_P(RunningProgramsTest, OnlyAProgramInFrontOfItsShellCounts)
{
    const QString other = m_home.path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    const QList<QByteArray>& commands = GetParam().commands;
    for (qsizetype index = 0; index < commands.size(); ++index) {
        const QString checkout = index % 2 == 0 ? m_checkout : other;
        // The mark shows the shell read the line: what follows it runs.
        const QString mark = m_home.path(QStringLiteral("read-%1").arg(index));
        m_sessions.open(checkout)->terminal().process().write("touch '" + mark.toUtf8() + "'; " + commands[index] +
                                                              "\n");
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(mark); })) << "shell " << index << " read nothing";
    }
    const qsizetype expected = GetParam().running;
    EXPECT_TRUE(waitUntil([&] { return m_sessions.runningPrograms() == expected; }))
        << m_sessions.runningPrograms() << " counted";
}

INSTANTIATE_TEST_SUITE_P(
    Shells, RunningProgramsTest,
    testing::Values(RunningProgramsRow{"NoTerminals", {}, 0}, RunningProgramsRow{"AnIdleShell", {"true"}, 0},
                    RunningProgramsRow{"SleepInFront", {"sleep 1000"}, 1},
                    RunningProgramsRow{"ABackgroundJobOnly", {"sleep 1000 &"}, 0},
                    RunningProgramsRow{"TwoRunningInTwoCheckoutsAndOneIdle", {"sleep 1000", "sleep 1000", "true"}, 2}),
    [](const testing::TestParamInfo<RunningProgramsRow>& info) { return std::string(info.param.name); });

} // namespace
