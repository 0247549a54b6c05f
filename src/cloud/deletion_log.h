#pragma once

#include <QDateTime>
#include <QHash>
#include <QUuid>

class ModelContext;
class Syncable;
class Tombstone;

namespace CloudStore {

// The deletions made here that have not left for the account yet, and those
// a pull met beside a row the account still holds, by the deleted record's
// id, as a pull meets them. The account may still hold such a record's row
// from before the deletion (most often this computer's own from its last
// push, which the next pull reads back), or a newer one that another
// computer wrote after it.
class DeletionLog {
public:
    explicit DeletionLog(ModelContext& context);

    // Whether a row changed at `updatedAt` may make the record again: not
    // when this computer deleted it since. A newer row wins over the
    // deletion, which then leaves the log: sent, it would take the newer
    // copy out of the account.
    bool admits(const QUuid& id, const QDateTime& updatedAt);

    // Logs the deletion of `object` at `deletedAt`, to be pushed like one
    // made by hand; one already logged stays as it is.
    void record(const Syncable& object, const QDateTime& deletedAt);

    // Every deletion in the log, by record id.
    QHash<QUuid, QDateTime> entries() const;

private:
    ModelContext& m_context;
    QHash<QUuid, Tombstone*> m_log;
};

} // namespace CloudStore
