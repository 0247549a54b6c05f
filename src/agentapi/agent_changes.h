#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

// The app's one log of what coding agents changed through the agent API, in
// memory only: the newest 50 changes, each with who made it, when, a one-line
// summary and, where the write can be taken back, its revert. The strip of
// agents' changes shows the latest burst of one client and undoes it; an agent
// undoes its own latest change through the undo route.
//
// A revert takes its write back only while the bench still holds what the write
// left: when the user has edited the object since, it changes nothing and
// returns the sentence that says so, and the change can no longer be undone.
class AgentChanges : public QObject {
    Q_OBJECT

public:
    // Takes a write back; returns a sentence when it refused to, because the
    // object changed after the write.
    using Revert = std::function<std::optional<QString>()>;

    struct Change {
        QUuid id;
        QDateTime at;
        QString client;
        QString summary;
        Revert revert;
        bool isUndone = false;

        bool canUndo() const { return revert && !isUndone; }
    };

    // How an undo went: the change as it was before, and the refusal when its
    // revert found the object changed since.
    struct Undo {
        Change change;
        std::optional<QString> refusal;
    };

    static constexpr int capacity = 50;
    static constexpr std::chrono::milliseconds defaultHideAfter{15'000};
    // Changes of one client at most this far apart belong to one burst.
    static constexpr qint64 burstGapMillis = 10'000;

    explicit AgentChanges(
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); },
        std::chrono::milliseconds hideAfter = defaultHideAfter, QObject* parent = nullptr);

    const QList<Change>& changes() const { return m_changes; }
    std::optional<QUuid> shownID() const { return m_shownID; }

    // The refusal a revert gives when the object it would put back was edited
    // after the agent's write.
    static QString editedSince(const QString& title);

    void record(const QString& client, const QString& summary, Revert revert);
    // Shows the change (restarting the hide timer) or, with none, hides the strip.
    void show(const std::optional<QUuid>& id);

    // The shown change with the same client's changes just before it, oldest
    // first, undone ones left out.
    QList<Change> burst() const;
    bool burstCanUndo() const;
    // Undoes the burst, newest first, and hides the strip.
    void undoBurst();
    // Runs the logged change's revert once; none when there was nothing to run.
    std::optional<Undo> undo(const QUuid& id);
    // Undoes the newest undoable change of the client.
    std::optional<Undo> undoLast(const QString& client);
    // An undo the store could not keep was rolled back: the change stands again
    // and can be undone later.
    void reinstate(const QUuid& id);

Q_SIGNALS:
    void changesChanged();
    void shownIDChanged();

private:
    void setShownID(const std::optional<QUuid>& id);

    std::function<QDateTime()> m_now;
    QList<Change> m_changes; // oldest first
    std::optional<QUuid> m_shownID;
    QTimer m_hideTimer;
};
