#pragma once

// Headless Claude Code sessions run against a stand-in agent that replays
// recorded stream-json output and records every byte it is sent.

#include "agents/claude_history.h"
#include "agents/headless_sessions.h"
#include "stub_program.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace headless_fixture {

using namespace Qt::StringLiterals;
using Kind = AgentEvent::Kind;
using Status = AgentSessionStatus;

// A stand-in for Claude Code that records every line it reads and, after its
// n-th line, writes the recorded output "replyN" of the test, if any.
inline const QByteArray replayingAgent = "n=0\n"
                                         "while IFS= read -r line; do\n"
                                         "  n=$((n+1))\n"
                                         "  printf '%s\\n' \"$line\" >> \"$d/stdin\"\n"
                                         "  if [ -f \"$d/reply$n\" ]; then cat \"$d/reply$n\"; fi\n"
                                         "done\n";

// A checkout folder, a home and the stand-in agent, with the registry's
// surroundings pointed at them.
class StubHeadlessAgent {
protected:
    StubHeadlessAgent() { QDir().mkpath(checkout()); }

    QString checkout() const { return m_folder.filePath(u"app"_s); }
    QString program() const { return m_stubs.bin() + u"/claude"_s; }

    HeadlessSessions::Host host()
    {
        return {.program = [this] { return std::optional(program()); },
                .shell = [] { return u"/bin/sh"_s; },
                .commands = [this](const QString&) { return m_commands; },
                .environment =
                    [this] {
                        QProcessEnvironment environment;
                        environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
                        environment.insert(u"HOME"_s, m_folder.path());
                        environment.insert(u"STUB_DIR"_s, m_stubs.root());
                        environment.insert(u"CLAUDE_CODE_ENTRYPOINT"_s, u"cli"_s);
                        environment.insert(u"ANTHROPIC_API_KEY"_s, u"secret"_s);
                        environment.insert(u"COLORTERM"_s, u"truecolor"_s);
                        return environment;
                    },
                .home = [this] { return m_folder.path(); },
                .signal =
                    [this](AgentSignal::Kind signal, const QString&) {
                        m_told << (signal == AgentSignal::Kind::asking ? u"asking"_s : u"finished"_s);
                    },
                .turnEnded = [this](const QString&) { m_told << u"turn ended"_s; },
                .terminal = [this](const QString& checkout) -> std::optional<HeadlessSessions::TerminalAgent> {
                    const auto found = m_terminals.constFind(QDir::cleanPath(checkout));
                    return found == m_terminals.cend() ? std::nullopt : std::optional(*found);
                }};
    }

    void git(const QStringList& arguments) const
    {
        QProcess git;
        git.start(u"git"_s,
                  QStringList{u"-C"_s, checkout(), u"-c"_s, u"user.name=T"_s, u"-c"_s, u"user.email=t@example.com"_s} +
                      arguments);
        ASSERT_TRUE(git.waitForFinished());
        ASSERT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    }

    // The checkout as a repository on its default branch, main.
    void makeRepository() const
    {
        git({u"init"_s, u"-q"_s, u"-b"_s, u"main"_s});
        git({u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"first"_s});
    }

    // A transcript of the conversation `id` whose agent worked in `folder`.
    void saveWorkIn(const QString& folder, const QString& id) const
    {
        const QString projects = ClaudeHistory::projectFolder(folder, m_folder.path());
        QDir().mkpath(projects);
        QFile file(projects + u'/' + id + u".jsonl"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"user","message":{"content":"Do the work"},"cwd":")" + folder.toUtf8() +
                   R"(","gitBranch":"main"})"
                   "\n");
    }

    // A saved conversation of the checkout with `prompts` prompts.
    void saveConversation(const QString& id, int prompts) const
    {
        const QString folder = ClaudeHistory::projectFolder(checkout(), m_folder.path());
        QDir().mkpath(folder);
        QFile file(folder + u'/' + id + u".jsonl"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"summary","summary":"Old work"})"
                   "\n");
        for (int i = 1; i <= prompts; ++i)
            file.write("{\"type\":\"user\",\"message\":{\"content\":\"prompt " + QByteArray::number(i) + "\"}}\n");
    }

    // The agent's recorded output after its n-th input line.
    void reply(int n, const QByteArray& lines) const
    {
        QFile file(m_stubs.root() + u"/reply"_s + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    QByteArray received() const { return m_stubs.recorded(u"stdin"_s).toUtf8(); }

    static bool statusIs(const HeadlessSession* session, Status status) { return session && session->status == status; }

    QTemporaryDir m_folder;
    StubPrograms m_stubs;
    CommandsAllowed::Commands m_commands = CommandsAllowed::Commands::ask;
    QHash<QString, HeadlessSessions::TerminalAgent> m_terminals;
    // What the user was told of turns, in order.
    QStringList m_told;
};

class HeadlessSessionsFixture : public testing::Test, protected StubHeadlessAgent {
protected:
    QList<Kind> kinds(const HeadlessSession& session) const
    {
        QList<Kind> kinds;
        for (const AgentEvent& event : session.events)
            kinds << event.kind;
        return kinds;
    }

    HeadlessSessions m_sessions{host()};
};

inline const QByteArray initLine =
    R"({"type":"system","subtype":"init","session_id":"8a1c7d3e-0b7f-4c52-9a3d-2f1e6b5c4d3a","tools":["Bash"]})"
    "\n";

} // namespace headless_fixture
