#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The record of a task handed to a coding agent on a worktree of its own.
namespace AgentHandoff {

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

} // namespace AgentHandoff
