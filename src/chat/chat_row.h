#pragma once

#include "agents/agent_event.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One row of a chat transcript, which the transcript's row view draws: a reply
// of the agent in markdown, a message of the user as typed, a tool call with
// its result once it came, or a notice of the app. Rows are values made from a
// session's events; they are never stored.
struct ChatRow {
    enum class Kind { claude, you, tool, note };

    // Unique within one transcript: the event's number, or a tool call's id.
    QString id;
    Kind kind = Kind::note;
    QString text;
    // A tool row's tool, lower case; absent when the agent named none.
    std::optional<QString> tool;
    // A tool row's result text once it arrived.
    std::optional<QString> output;
    bool failed = false;
    // The user refused the call's permission request.
    bool denied = false;

    friend bool operator==(const ChatRow&, const ChatRow&) = default;
};

// The rows of a session's events, built one event at a time: adding the
// events in order gives the same rows as reading them all at once, so a view
// follows a streaming session without building its rows again.
class ChatRows {
public:
    // What one event did to the rows.
    struct Change {
        // Rows appended from this index on; none when nothing was appended.
        std::optional<qsizetype> appendedFrom;
        // The row the event changed in place (a result, a refusal).
        std::optional<qsizetype> changed;
    };

    static QList<ChatRow> of(const QList<AgentEvent>& events);

    Change add(const AgentEvent& event);
    const QList<ChatRow>& rows() const { return m_rows; }

    // The first reply of the agent after the row `seen`; none when nothing
    // was seen, `seen` is not among the rows or is the last one, or no reply
    // follows it.
    static std::optional<QString> firstNewReply(const QList<ChatRow>& rows, const std::optional<QString>& seen);

private:
    QList<ChatRow> m_rows;
    // A tool row's index by its id, and the tool row of each request.
    QHash<QString, qsizetype> m_toolRows;
    QHash<QString, QString> m_requestRows;
};
