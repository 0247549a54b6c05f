#pragma once

#include "agents/headless_sessions.h"
#include "agents/stub_program.h"
#include "chat/claude_chat_view.h"
#include "support/wait_until.h"
#include "ui/look_scope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A checkout whose headless agent is a stand-in for Claude Code: it records
// every line it reads and, after its n-th line, writes the recorded
// stream-json output "replyN" of the test, so a chat is fed by the real
// sessions from real output.
class ChatFixture : public testing::Test {
protected:
    ChatFixture()
    {
        QDir().mkpath(checkout());
        m_stubs.addAgent(QStringLiteral("claude"), "n=0\n"
                                                   "while IFS= read -r line; do\n"
                                                   "  n=$((n+1))\n"
                                                   "  printf '%s\\n' \"$line\" >> \"$d/stdin\"\n"
                                                   "  if [ -f \"$d/reply$n\" ]; then cat \"$d/reply$n\"; fi\n"
                                                   "done\n");
    }

    QString checkout() const { return m_folder.filePath(QStringLiteral("app")); }

    HeadlessSessions::Host host()
    {
        return {.program = [this] { return std::optional(m_stubs.bin() + QStringLiteral("/claude")); },
                .shell = [] { return QStringLiteral("/bin/sh"); },
                .commands = [](const QString&) { return CommandsAllowed::Commands::ask; },
                .environment =
                    [this] {
                        QProcessEnvironment environment;
                        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
                        environment.insert(QStringLiteral("HOME"), m_folder.path());
                        environment.insert(QStringLiteral("STUB_DIR"), m_stubs.root());
                        return environment;
                    },
                .home = [this] { return m_folder.path(); },
                .signal = [](AgentSignal::Kind, const QString&) {},
                .turnEnded = [](const QString&) {},
                .terminal = [](const QString&) { return std::optional<HeadlessSessions::TerminalAgent>(); }};
    }

    // The agent's output after its n-th input line.
    void reply(int n, const QByteArray& lines) const
    {
        QFile file(m_stubs.root() + QStringLiteral("/reply") + QString::number(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }

    QByteArray received() const { return m_stubs.recorded(QStringLiteral("stdin")).toUtf8(); }

    // A chat view of the checkout, shown in the kit's look.
    std::unique_ptr<ClaudeChatView> view(std::optional<QString> chatOnlyOn = std::nullopt)
    {
        auto made = std::make_unique<ClaudeChatView>(m_sessions, checkout(), std::move(chatOnlyOn));
        made->resize(420, 560);
        LookScope::set(made.get(), Look{});
        made->show();
        return made;
    }

    // Starts the checkout's session with `prompt`; its id.
    QString start(const QString& prompt)
    {
        const auto id = m_sessions.start(prompt, std::nullopt, {}, HeadlessSessions::Turn::desk, checkout());
        EXPECT_TRUE(id.has_value());
        return id.value_or(QString());
    }

    QTemporaryDir m_folder;
    StubPrograms m_stubs;
    HeadlessSessions m_sessions{host()};
};

// Lines of the agent's stream-json output.
namespace ChatStream {

inline QByteArray text(const QByteArray& json)
{
    return R"({"type":"assistant","message":{"content":[{"type":"text","text":)" + json + "}]}}\n";
}

inline QByteArray toolUse(const QByteArray& id, const QByteArray& name, const QByteArray& input)
{
    return R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":")" + id + R"(","name":")" + name +
           R"(","input":)" + input + "}]}}\n";
}

inline QByteArray toolResult(const QByteArray& id, const QByteArray& content, bool failed = false)
{
    return R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":")" + id +
           R"(","content":)" + content + R"(,"is_error":)" + (failed ? "true" : "false") + "}]}}\n";
}

inline QByteArray permission(const QByteArray& request, const QByteArray& toolID, const QByteArray& name,
                             const QByteArray& input)
{
    return R"({"type":"control_request","request_id":")" + request +
           R"(","request":{"subtype":"can_use_tool","tool_name":")" + name + R"(","tool_use_id":")" + toolID +
           R"(","input":)" + input + "}}\n";
}

inline QByteArray result()
{
    return R"({"type":"result","subtype":"success","is_error":false,"result":"done"})"
           "\n";
}

} // namespace ChatStream
