/*
 * Turns attach and detach requests into whole-list writes to the account, one at a time. request()
 * queues a change, and startNext() takes the oldest, works out the row's full list with base() and
 * changed(), and hands it to the client. The callback of a successful write records that list in
 * m_written, asks for a refresh and calls startNext() again until the queue is empty.
 */
#include "stackview/project_list_writes.h"

#include "account/tavrin_client.h"
#include "model/tavrin_package.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "stackview/account_add.h"

ProjectListWrites::ProjectListWrites(AccountEnvironment environment, Cached cached, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_cached(std::move(cached))
{
}

ProjectListWrites::Cached ProjectListWrites::of(const ModelContext& caches)
{
    // The context is captured by reference, so it must outlive the returned function and whatever
    // holds it.
    return [&caches](Table table, const QUuid& row) {
        switch (table) {
        case Table::packages:
            for (const TavrinPackage* package : caches.fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()))
                if (package->id() == row)
                    return package->projects();
            break;
        case Table::services:
            for (const TavrinService* service : caches.fetch<TavrinService>().value_or(QList<TavrinService*>()))
                if (service->id() == row)
                    return service->projects();
            break;
        }
        return QStringList();
    };
}

void ProjectListWrites::request(Request request)
{
    m_queue.append(std::move(request));
    if (!m_running)
        startNext();
    else
        Q_EMIT stateChanged();
}

// With [a] cached and an attach of b just written, attaching c starts from the remembered [a, b]
// and sends [a, b, c]. Going by the stale cache would send [a, c] and lose b.
QStringList ProjectListWrites::base(Table table, const QUuid& row) const
{
    const QStringList cached = m_cached(table, row);
    const auto written = m_written.constFind(Key(int(table), row));
    if (written == m_written.constEnd())
        return cached;
    // Once the cache shows what was written, it is the newer word again.
    if (*written == cached) {
        m_written.erase(written);
        return cached;
    }
    return *written;
}

QStringList ProjectListWrites::changed(QStringList list, const QString& project, Change change)
{
    switch (change) {
    case Change::attach:
        list.append(project);
        break;
    case Change::detach:
        list.removeAll(project);
        break;
    }
    return list;
}

void ProjectListWrites::startNext()
{
    if (m_queue.isEmpty()) {
        Q_EMIT stateChanged();
        return;
    }
    const Request request = m_queue.takeFirst();
    m_running = true;
    m_failure.reset();
    Q_EMIT stateChanged();
    if (!m_environment.auth || !m_environment.transport) {
        m_running = false;
        m_queue.clear();
        m_failure = AccountAdd::signInFirst;
        Q_EMIT stateChanged();
        return;
    }
    // Worked out when the write starts, not when it was asked for, so that it builds on the
    // changes queued before it.
    const QStringList list = changed(base(request.table, request.row), request.project, request.change);
    auto done = [this, request, list](std::expected<void, SupabaseError> written) {
        m_running = false;
        if (!written) {
            m_queue.clear();
            m_failure = m_environment.problem(written.error());
            Q_EMIT stateChanged();
            return;
        }
        // Recorded before startNext(), whose call to base() has to find it when the next change is
        // for the same row.
        m_written.insert(Key(int(request.table), request.row), list);
        request.written();
        m_environment.actions.refresh();
        startNext();
    };
    const TavrinClient client(*m_environment.auth, *m_environment.transport);
    switch (request.table) {
    case Table::packages:
        client.setPackageProjects(request.row, list, this, std::move(done));
        break;
    case Table::services:
        client.setServiceProjects(request.row, list, this, std::move(done));
        break;
    }
}

#include "moc_project_list_writes.cpp"
