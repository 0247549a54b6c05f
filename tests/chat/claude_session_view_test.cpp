#include "agents/claude_sessions.h"
#include "agents/stub_program.h"
#include "chat/claude_session_view.h"
#include "support/render_screens.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"
#include "terminalview/terminal_view.h"
#include "ui/accent_button.h"
#include "ui/look_scope.h"
#include "ui/styled_label.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The view of a stub claude that draws a little, then asks, finishes its turn
// or ends as the line typed into it says.
class ClaudeSessionViewTest : public testing::Test {
protected:
    ClaudeSessionViewTest()
    {
        m_home.set("STUB_DIR", m_stubs.root());
        m_stubs.putFirstInLoginShell(m_home.root());
        QDir().mkpath(m_checkout);
        m_stubs.addAgent(u"claude"_s, "printf '\\033[1;38;5;208m* Claude stub\\033[0m\\n\\n> Glaze the gears\\n\\n'\n"
                                      "printf '\\033[2mReading src/gear.c\\342\\200\\246\\033[0m\\n'\n"
                                      "while IFS= read -r line; do\n"
                                      "  case \"$line\" in\n"
                                      "    ask) printf 'May I run make? [y/n]\\n'; printf asking > \"$TAVRIN_AGENT_STATE\" ;;\n"
                                      "    done) printf '\\033[32mDone: the gears shine.\\033[0m\\n'; "
                                      "printf finished > \"$TAVRIN_AGENT_STATE\" ;;\n"
                                      "    quit) exit 0 ;;\n"
                                      "  esac\n"
                                      "done\n");
    }

    void show()
    {
        m_view = std::make_unique<ClaudeSessionView>(m_sessions, m_checkout, [](const QUrl&) {});
        m_view->resize(720, 360);
        m_view->show();
    }

    QString screen() const
    {
        const TerminalScreen& grid = m_view->terminalView()->terminal()->screen();
        QString text;
        for (int line = 0; line < grid.rows(); ++line)
            text += grid.lineText(line) + u'\n';
        return text;
    }

    void render(const QString& name)
    {
        renderScreens(*m_view, u"agents"_s, name, [&](Theme theme, double scale) {
            LookScope::set(m_view.get(), galleryLook(theme, scale));
        });
    }

    ScopedHome m_home;
    StubPrograms m_stubs;
    QString m_checkout = m_home.path(u"work/glaze"_s);
    ClaudeSessions m_sessions{{.poll = 20ms, .stopPatience = 1s, .draftDelay = 10ms}};
    std::unique_ptr<ClaudeSessionView> m_view;
};

TEST_F(ClaudeSessionViewTest, TheLineFollowsTheAgentFromWorkToItsEnd)
{
    ClaudeSession* session = m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    show();
    ASSERT_TRUE(waitUntil([&] { return screen().contains(u"Reading src/gear.c"_s); }));
    EXPECT_EQ(m_view->stateLine(), u"\u2733\uFE0E Claude Code"_s);
    EXPECT_FALSE(m_view->exitCard()->isVisible());
    // The text is set in from the pane's side, as in the terminal panel.
    EXPECT_EQ(m_view->terminalView()->geometry().left(), TerminalView::leadingInset);
    render(u"agent-at-work"_s);

    session->typePrompt(u"ask"_s);
    ASSERT_TRUE(waitUntil([&] { return m_view->stateLine() == u"\u25CF Claude Code is asking"_s; }));
    ASSERT_TRUE(waitUntil([&] { return screen().contains(u"May I run make?"_s); }));
    render(u"agent-asking"_s);

    session->typePrompt(u"done"_s);
    ASSERT_TRUE(waitUntil([&] { return m_view->stateLine() == u"\u25CF Claude Code finished"_s; }));
    ASSERT_TRUE(waitUntil([&] { return screen().contains(u"the gears shine"_s); }));
    render(u"agent-finished"_s);
    // Looking at the agent takes the mark away.
    m_sessions.setWatching(m_checkout);
    EXPECT_EQ(m_view->stateLine(), u"\u2733\uFE0E Claude Code"_s);

    session->typePrompt(u"quit"_s);
    ASSERT_TRUE(waitUntil([&] { return m_view->exitCard()->isVisible(); }));
    EXPECT_EQ(m_view->stateLine(), u"Claude Code has ended."_s);
    render(u"agent-exited"_s);

    // Start again from the keyboard: the same terminal runs the agent anew.
    m_view->startAgainButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_view->startAgainButton(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return m_sessions.isRunning(m_checkout); }));
    EXPECT_FALSE(m_view->exitCard()->isVisible());
}

TEST_F(ClaudeSessionViewTest, AMissingAgentIsToldWithHelpToInstallIt)
{
    QFile::remove(m_stubs.bin() + u"/claude"_s);
    m_sessions.ensureSession(m_checkout, CodingAgent::claude, std::nullopt);
    show();
    ASSERT_TRUE(waitUntil([&] { return m_view->exitCard()->isVisible(); }));
    EXPECT_EQ(m_sessions.state(m_checkout)->code, 127);
    EXPECT_EQ(m_view->helpLine(), u"Tavrin starts claude through your login shell, the same way a terminal would."_s);
    render(u"agent-missing"_s);

    // In a narrow pane at the larger text scale the heading wraps, whole and
    // inside the pane.
    m_view->resize(380, 360);
    for (const Theme theme : {Theme::dark, Theme::light}) {
        LookScope::set(m_view.get(), galleryLook(theme, 1.6));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        auto* heading = m_view->exitCard()->findChild<StyledLabel*>(u"agentEnded"_s);
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), u"Claude Code isn't installed, or your shell can't find it."_s);
        const QRect shown(heading->mapTo(m_view.get(), QPoint(0, 0)), heading->size());
        EXPECT_TRUE(m_view->rect().contains(shown)) << shown.left() << " " << shown.right();
        EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));
        EXPECT_GT(heading->heightForWidth(heading->width()), heading->heightForWidth(10'000)) << "it wraps";
    }
    render(u"agent-missing-narrow"_s);
}

TEST_F(ClaudeSessionViewTest, AMissingCodexNamesTheFoldersItWasLookedFor)
{
    m_sessions.ensureSession(m_checkout, CodingAgent::codex, std::nullopt);
    show();
    ASSERT_TRUE(waitUntil([&] { return m_view->exitCard()->isVisible(); }));
    ASSERT_EQ(m_sessions.state(m_checkout)->code, 127) << "codex is installed on this machine";
    EXPECT_EQ(m_view->helpLine(), u"Tavrin looks for codex on your login shell's PATH, then in /usr/local/bin, "
                                  "~/.local/bin, ~/.cargo/bin, ~/.npm-global/bin, ~/.volta/bin, ~/.bun/bin, /usr/bin "
                                  "and /bin."_s);
    render(u"agent-missing-codex"_s);
}

} // namespace
