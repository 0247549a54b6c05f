#pragma once

#include <QList>
#include <QString>

#include <optional>

// The user's answer to a permission request or questions: a skipped
// question is denied.
enum class Approval { deny, allow };

// Where a headless agent's turn stands.
enum class AgentSessionStatus { idle, working, waiting, ended };

// One choice of a question the agent puts to the user.
struct AgentOption {
    QString label;
    std::optional<QString> description;

    friend bool operator==(const AgentOption&, const AgentOption&) = default;
};

// A question the agent puts to the user, answered in the permission reply.
struct AgentQuestion {
    QString question;
    std::optional<QString> header;
    QList<AgentOption> options;
    std::optional<bool> multiSelect;

    friend bool operator==(const AgentQuestion&, const AgentQuestion&) = default;
};

// One entry of a headless session's history, as the chat view and the phone
// show it. `session` and `seq` stay empty until the session records it.
struct AgentEvent {
    enum class Kind {
        claude,   // the agent's reply text
        you,      // the user's message
        tool,     // a tool call: its description, call id and tool name
        result,   // a tool call's result, `failed` when it went wrong
        ask,      // a permission request or questions, named by `request`
        answered, // the user's answer to `request`
        status,   // the session's status changed
        note,     // a remark of the app's own
    };

    Kind kind = Kind::note;
    QString session;
    qint64 seq = 0;
    std::optional<QString> text;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> request;
    std::optional<AgentSessionStatus> status;
    std::optional<bool> failed;
    std::optional<Approval> approval;
    std::optional<QList<AgentQuestion>> questions;

    friend bool operator==(const AgentEvent&, const AgentEvent&) = default;
};
