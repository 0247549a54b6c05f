#pragma once

#include <QMap>
#include <QString>

#include <optional>

class Defaults;

// The records of tasks handed to coding agents, one per checkout, as the code
// workspace keeps them in the settings under "codeHandoffs".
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

// Records by checkout path.
using Handoffs = QMap<QString, Handoff>;

// The stored records; none when the key is absent or any record in it cannot
// be read.
Handoffs loadHandoffs(const Defaults& defaults);

} // namespace AgentHandoff
