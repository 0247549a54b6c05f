/*
 * Remembers which state of each changed file has been looked at. A mark is the id of the file's
 * content, so a further change makes the file unseen again without anything having to clear the
 * mark. Marks live in m_seen for the open checkout, and in the defaults as one JSON object that
 * maps checkout paths to file paths to marks.
 */
#include "code/workspace/code_workspace.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every checkout's marks; a missing or unreadable value reads as none.
QJsonObject storedSeen(const Defaults& defaults)
{
    return QJsonDocument::fromJson(defaults.dataValue(DefaultsKeys::codeSeen).value_or(QByteArray())).object();
}

} // namespace

QString CodeWorkspace::seenState(const CodeFile& file)
{
    // Without a work id a fixed word serves, so a deletion can be marked as seen too.
    return file.workID ? file.workID->hex() : QStringLiteral("deleted");
}

void CodeWorkspace::loadSeen()
{
    if (!m_checkout)
        return;
    QHash<QString, QString> seen;
    const QJsonObject entry = storedSeen(m_defaults).value(*m_checkout).toObject();
    for (auto each = entry.begin(); each != entry.end(); ++each)
        if (each.value().isString())
            seen.insert(each.key(), each.value().toString());
    setSeen(seen);
}

void CodeWorkspace::markSeen(const CodeFile& file)
{
    const QString state = seenState(file);
    if (m_seen.value(file.path) == state)
        return;
    QHash<QString, QString> seen = m_seen;
    seen.insert(file.path, state);
    setSeen(seen);
    saveSeen();
}

void CodeWorkspace::saveSeen()
{
    if (!m_checkout)
        return;
    // Marks of files that are no longer changed are of no more use.
    QHash<QString, QString> kept;
    // Holds the same marks as kept, in the form that is stored.
    QJsonObject entry;
    for (const CodeFile& file : m_checkoutScan.changedFiles()) {
        if (const auto found = m_seen.constFind(file.path); found != m_seen.cend()) {
            kept.insert(file.path, *found);
            entry.insert(file.path, *found);
        }
    }
    setSeen(kept);
    // The whole object is read again and only this checkout's entry replaced, so the marks of
    // other checkouts survive.
    QJsonObject all = storedSeen(m_defaults);
    all.insert(*m_checkout, entry);
    m_defaults.setData(DefaultsKeys::codeSeen, QJsonDocument(all).toJson(QJsonDocument::Compact));
}

bool CodeWorkspace::isUnseen(const CodeFile& file) const
{
    if (file.status == FileStatus::unchanged || file.status == FileStatus::ignored)
        return false;
    // A file without a mark yields an empty string, which matches no state, so it counts as
    // unseen.
    return m_seen.value(file.path) != seenState(file);
}

void CodeWorkspace::setSeen(const QHash<QString, QString>& seen)
{
    if (seen == m_seen)
        return;
    m_seen = seen;
    Q_EMIT seenChanged();
}

void CodeWorkspace::expandChangedFolders()
{
    bool changed = false;
    for (const CodeFile& file : m_checkoutScan.changedFiles()) {
        const QStringList parts = file.path.split(u'/');
        // Stops before the file's own name: "a/b/c.txt" expands "a" and "a/b", and a top-level
        // file expands nothing.
        for (qsizetype count = 1; count < parts.size(); ++count) {
            const QString folder = parts.first(count).join(u'/');
            if (!m_expanded.contains(folder)) {
                m_expanded.insert(folder);
                changed = true;
            }
        }
    }
    // One signal for the whole pass, and none if every folder was already expanded.
    if (changed)
        Q_EMIT foldersChanged();
}
