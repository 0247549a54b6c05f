/*
 * Turns an agent's state file into a signal with a time, and names and cleans up the files around
 * it. `readState` matches the file's text against `rawValue`, so the words there must equal those
 * the agents' hooks write.
 */
#include "agents/agent_state_file.h"

#include "agents/modified_time.h"
#include "code/workspace/agent_signal.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

QString AgentSignal::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::finished:
        return QStringLiteral("finished");
    case Kind::asking:
        return QStringLiteral("asking");
    }
    return {};
}

QString AgentSignal::stateFilePath(const QString& checkout)
{
    QString path = activeFilePath(checkout);
    // Drops the letters "txt" and keeps the dot, so "a.txt" becomes "a.state"; the active path
    // must end in "txt".
    path.chop(3);
    return path + QStringLiteral("state");
}

std::optional<std::pair<AgentSignal::Kind, QDateTime>> AgentSignal::readState(const QString& path)
{
    // Ten times a second per agent: the attributes first, the bytes only
    // when there is a file with a time.
    const std::optional<QDateTime> modified = modifiedTime(path);
    if (!modified)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless decoding reports a character cut off at the end as an error instead of holding it
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(file.read(256));
    if (utf8.hasError())
        return std::nullopt;
    const QString word = text.trimmed();
    for (const Kind kind : {Kind::finished, Kind::asking}) {
        if (word == rawValue(kind))
            return std::pair{kind, *modified};
    }
    return std::nullopt;
}

void AgentSignal::clearActiveFiles()
{
    QDir folder(activeFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
}
