#pragma once

#include "stackview/account_environment.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

// The writes of one stack screen that put a watched package or platform on a
// project or take it off. The account replaces a row's whole list of project
// names on every write, so two quick changes of one row must not both start
// from the cached list: the second would undo the first. The changes go one
// after another, and each starts from the list last written for its row until
// the cache, read again after the write, shows that list. A failed write drops
// the changes asked for after it, which assumed it, and keeps its message.
// Use on the interface thread.
class ModelContext;

class ProjectListWrites : public QObject {
    Q_OBJECT
public:
    enum class Table { packages, services };
    enum class Change { attach, detach };

    struct Request {
        Table table;
        QUuid row;
        QString project;
        Change change;
        // Run when this change has been written.
        std::function<void()> written = [] {};
    };

    // The row's list of project names as the cache holds it now; empty when
    // the row is not cached.
    using Cached = std::function<QStringList(Table table, const QUuid& row)>;

    ProjectListWrites(AccountEnvironment environment, Cached cached, QObject* parent = nullptr);

    // The lists as the stack caches hold them: the first row with the id,
    // deleted or not, since a row on its way out is still written from what
    // it held.
    static Cached of(const ModelContext& caches);

    // Queues the change; it starts at once when nothing else is under way.
    void request(Request request);

    // A change is being written or waits its turn.
    bool working() const { return m_running || !m_queue.isEmpty(); }
    // The message of the last failed change, cleared when the next one starts.
    const std::optional<QString>& failure() const { return m_failure; }

    // The list the row's next change starts from. Forgetting a written list
    // once the cache shows it changes nothing a caller sees, so this is const.
    QStringList base(Table table, const QUuid& row) const;

    // The list a change gives, from the list it starts from: an attach adds
    // the name at the end; a detach takes out every entry equal to it.
    static QStringList changed(QStringList list, const QString& project, Change change);

Q_SIGNALS:
    void stateChanged();

private:
    using Key = QPair<int, QUuid>;

    void startNext();

    AccountEnvironment m_environment;
    Cached m_cached;
    QList<Request> m_queue;
    bool m_running = false;
    std::optional<QString> m_failure;
    mutable QHash<Key, QStringList> m_written;
};
