#include "platform/desktop_opening.h"

#include "agents/stub_program.h"
#include "support/wait_until.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

using OpeningAnswer = DesktopOpening::Answer;

// The desktop's opener, alone on the search path.
class DesktopOpeningTest : public testing::Test {
protected:
    void SetUp() override { qputenv("PATH", m_stubs.bin().toLocal8Bit()); }
    void TearDown() override { qputenv("PATH", m_path); }

    std::optional<OpeningAnswer> openAndWait(std::chrono::milliseconds patience = DesktopOpening::patience)
    {
        std::optional<OpeningAnswer> answer;
        DesktopOpening::open(QUrl(u"https://example.com/a b"_s), &m_owner, [&](OpeningAnswer given) { answer = given; },
                             patience);
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer;
    }

    StubPrograms m_stubs;
    QByteArray m_path = qgetenv("PATH");
    QObject m_owner;
};

// The answer is the opener's exit status, not its start: one that finds no
// browser ends in failure, as xdg-open does, and none on the search path is
// no answer either.
TEST_F(DesktopOpeningTest, TheAnswerIsTheOpenersExitStatus)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> script;
        OpeningAnswer answer;
    };
    const Case cases[] = {
        {"opens", QByteArray("exit 0\n"), OpeningAnswer::opened},
        {"finds no browser", QByteArray("echo \"xdg-open: no method available\" >&2\nexit 3\n"), OpeningAnswer::nobody},
        {"ends by a signal", QByteArray("kill -TERM $$\n"), OpeningAnswer::nobody},
        {"missing", std::nullopt, OpeningAnswer::nobody},
    };
    for (const Case& each : cases) {
        QFile::remove(m_stubs.bin() + u"/xdg-open"_s);
        if (each.script)
            m_stubs.write(u"xdg-open"_s, "printf '%s' \"$1\" > '" + m_stubs.root().toUtf8() + "/asked'\n" + *each.script);
        EXPECT_EQ(openAndWait(), each.answer) << each.name;
        if (each.script) {
            EXPECT_EQ(m_stubs.recorded(u"asked"_s), u"https://example.com/a%20b"_s) << each.name;
        }
    }
}

// An opener that runs the browser in front of itself has handed the address
// on once it has run for the patience; it is left running.
TEST_F(DesktopOpeningTest, AnOpenerStillRunningHasOpenedAndIsLeftToRun)
{
    const QString pidFile = m_stubs.root() + u"/pid"_s;
    m_stubs.write(u"xdg-open"_s, "echo $$ > '" + pidFile.toUtf8() + "'\nexec /bin/sleep 60\n");
    EXPECT_EQ(openAndWait(std::chrono::milliseconds(50)), OpeningAnswer::opened);
    ASSERT_TRUE(waitUntil([&] { return !m_stubs.recorded(u"pid"_s).trimmed().isEmpty(); }));
    const pid_t pid = m_stubs.recorded(u"pid"_s).trimmed().toInt();
    EXPECT_EQ(::kill(pid, 0), 0) << "the browser it holds was ended";
    ::kill(pid, SIGKILL);
}

// An owner that goes first hears nothing.
TEST_F(DesktopOpeningTest, AnOwnerThatGoesFirstHearsNothing)
{
    m_stubs.write(u"xdg-open"_s, "exit 0\n");
    bool heard = false;
    {
        QObject owner;
        DesktopOpening::open(QUrl(u"https://example.com/"_s), &owner, [&](OpeningAnswer) { heard = true; });
    }
    // A second opening's answer comes after the first one's would have.
    EXPECT_EQ(openAndWait(), OpeningAnswer::opened);
    EXPECT_FALSE(heard);
}

} // namespace
