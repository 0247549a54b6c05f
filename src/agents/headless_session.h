#pragma once

#include "agents/agent_event.h"
#include "agents/claude_stream.h"
#include "platform/child_process.h"
#include "platform/line_cutter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One headless Claude Code conversation in a checkout: its history of
// events, its stream-json parsing state and, while it runs, the agent
// process. The process comes and goes; the conversation stays, so the next
// message resumes it. Owned by HeadlessSessions, on the interface thread.
struct HeadlessSession {
    // The most events a session keeps; the oldest go first.
    static constexpr qsizetype eventLimit = 3000;

    QString id;
    QString checkout;
    QString title;
    QDateTime started;
    QDateTime updated;
    AgentSessionStatus status = AgentSessionStatus::idle;
    QList<AgentEvent> events;
    ClaudeStream stream;
    std::optional<QString> chatOnlyOn;
    std::unique_ptr<ChildProcess> process;
    // The longest line of standard output acted on; a longer one is dropped
    // as it arrives, so an agent printing without line feeds costs no memory.
    static constexpr qsizetype outputLineLimit = 16 * 1024 * 1024;
    // Standard output cut into lines.
    LineCutter output{outputLineLimit};
    // The newest standard error, at most `errorLimit` bytes.
    QByteArray errors;
    static constexpr qsizetype errorLimit = 4096;
    // The current turn ended with a result.
    bool finishedTurn = false;
    // The agent was asked to end: its exit is no news.
    bool ending = false;
    // The current turn was sent from this computer, not from the phone.
    bool deskTurn = false;
    std::optional<QDateTime> launched;
    std::optional<QDateTime> lastHeard;

    bool isRunning() const { return process && process->isRunning(); }

    // Numbers `event` after the last one, keeps at most `eventLimit`.
    const AgentEvent& record(AgentEvent event);
    // The asks still waiting for an answer, oldest first.
    QList<AgentEvent> pendingAsks() const;
};
