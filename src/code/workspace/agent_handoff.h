#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

// A task handed to a coding agent on a worktree of its own: what the agent is
// given, and the record kept of it.
namespace AgentHandoff {

// What the agent is handed: the task, the branch it works on and, when
// known, the branch to start it from.
struct Brief {
    QString title;
    QString note;
    std::optional<QString> issue;
    QString branch;
    std::optional<QString> base;
    std::optional<QString> remotePath;
    std::optional<QString> work;
    QList<QUrl> attachments;
    bool inChat = false;

    friend bool operator==(const Brief&, const Brief&) = default;
};

// The record kept of a hand-over, by worktree path.
struct Handoff {
    QString branch;
    QString base;
    QString title;
    std::optional<QString> issue;
    // The repository's owner and name joined by "/".
    std::optional<QString> remotePath;
    std::optional<qint64> pullRequest;

    friend bool operator==(const Handoff&, const Handoff&) = default;
};

// Records by worktree path.
using Handoffs = QMap<QString, Handoff>;

// How an agent works on a handed-over branch and hands it back, one
// paragraph.
QString workInstructions(const QString& branch);

// The task's first prompt, one line: the task and its note (or the prepared
// work), its attached files, and how to work on the branch and hand it back.
QString firstPrompt(const Brief& brief);

} // namespace AgentHandoff
