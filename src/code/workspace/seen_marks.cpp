/*
 * Tells whether a changed file looks different from when the user last saw it, by comparing a
 * short state text with the one kept for its path. `loadSeen` fills the marks in memory from the
 * defaults, `markSeen` updates them and `saveSeen` writes them back, under the current checkout's
 * folder in one JSON object shared by the checkouts. Changes to the marks go through `setSeen`, so
 * `seenChanged` is emitted only when they really differ.
 */
#include "code/workspace/seen_marks.h"

#include "code/workspace/checkout_scan.h"
#include "code/workspace/repository_checkouts.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every checkout's marks; a missing or unreadable value reads as none.
QJsonObject storedSeen(const Defaults& defaults)
{
    return defaults.objectValue(DefaultsKeys::codeSeen).value_or(QJsonObject());
}

QString seenState(const CodeFile& file)
{
    return file.workID ? file.workID->hex() : QStringLiteral("deleted");
}

} // namespace

SeenMarks::SeenMarks(Defaults& defaults, const RepositoryCheckouts& checkouts, const CheckoutScan& scan,
                     QObject* parent)
    : QObject(parent), m_defaults(defaults), m_checkouts(checkouts), m_scan(scan)
{}

void SeenMarks::loadSeen()
{
    const std::optional<QString>& checkout = m_checkouts.checkout();
    if (!checkout)
        return;
    // Starts from nothing, so a checkout with no stored entry replaces the marks of the one
    // before. Values that are not strings are skipped.
    QHash<QString, QString> seen;
    const QJsonObject entry = storedSeen(m_defaults).value(*checkout).toObject();
    for (auto each = entry.begin(); each != entry.end(); ++each)
        if (each.value().isString())
            seen.insert(each.key(), each.value().toString());
    setSeen(seen);
}

void SeenMarks::markSeen(const CodeFile& file)
{
    const QString state = seenState(file);
    if (m_seen.value(file.path) == state)
        return;
    QHash<QString, QString> seen = m_seen;
    seen.insert(file.path, state);
    // Set first, as `saveSeen` writes from `m_seen`. That save also drops the new mark again if
    // the scan does not list the file as changed.
    setSeen(seen);
    saveSeen();
}

void SeenMarks::saveSeen()
{
    const std::optional<QString>& checkout = m_checkouts.checkout();
    if (!checkout)
        return;
    // Marks of files that are no longer changed are of no more use.
    QHash<QString, QString> kept;
    QJsonObject entry;
    // The scan has to be filled by now: an empty list of changed files stores an empty entry and
    // clears the marks.
    for (const CodeFile& file : m_scan.changedFiles()) {
        if (const auto found = m_seen.constFind(file.path); found != m_seen.cend()) {
            kept.insert(file.path, *found);
            entry.insert(file.path, *found);
        }
    }
    setSeen(kept);
    // Read afresh and stored whole, so the other checkouts' entries survive.
    QJsonObject all = storedSeen(m_defaults);
    all.insert(*checkout, entry);
    m_defaults.setData(DefaultsKeys::codeSeen, QJsonDocument(all).toJson(QJsonDocument::Compact));
}

bool SeenMarks::isUnseen(const CodeFile& file) const
{
    if (file.status == FileStatus::unchanged || file.status == FileStatus::ignored)
        return false;
    // A file marked at "ab12" and edited to "cd34" is unseen again, as is one with no mark.
    return m_seen.value(file.path) != seenState(file);
}

void SeenMarks::setSeen(const QHash<QString, QString>& seen)
{
    if (seen == m_seen)
        return;
    m_seen = seen;
    Q_EMIT seenChanged();
}

#include "moc_seen_marks.cpp"
