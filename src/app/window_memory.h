#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

class Defaults;

// What one bench window remembers between runs: a record of its own choices,
// kept under "benchWindows" by the window's id, stamped "touched" on every
// change so that records of windows long gone can be dropped.
class WindowMemory {
public:
    // A key and its new value; no value removes the key.
    using Change = std::pair<QString, std::optional<QJsonValue>>;

    WindowMemory(Defaults& defaults, const QUuid& id) : m_defaults(&defaults), m_id(id) {}

    Defaults& defaults() const { return *m_defaults; }
    QUuid id() const { return m_id; }

    // The window's record, or none when the window has none yet.
    std::optional<QJsonObject> read() const;
    // One value of the window's record; none without a record or that key.
    std::optional<QJsonValue> value(QStringView key) const;

    // Applies the changes to the window's record (made when absent) and stamps
    // it touched at `now`.
    void store(const QList<Change>& changes, const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    // Deletes the window's record; the table is written back even when it
    // held none.
    void forget() const;

    // Drops every record not touched within the last 30 days.
    static void prune(Defaults& defaults, const QDateTime& now);

    friend bool operator==(const WindowMemory&, const WindowMemory&) = default;

private:
    Defaults* m_defaults;
    QUuid m_id;
};
