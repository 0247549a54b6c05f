#include "terminal/terminal_sessions.h"

#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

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

} // namespace
