#pragma once

#include "cloud/cloud_rows.h"
#include "cloud/pulled_apply.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>

class ModelContext;
class Syncable;

namespace CloudStore {

class DeletionLog;

// Adds the ids of `rows` to `ids`: what a `Burial` is told the read brought.
template <class Row> void addRowIDs(QSet<QUuid>& ids, const QList<Row>& rows)
{
    for (const Row& row : rows)
        ids.insert(row.id);
}

// Carries out the deletions a pull meets: the account's deletion rows, and
// this computer's own deletions not sent yet of a record that pulled rows
// name as their parent. A deletion takes a record, and what goes with it (its
// children by the cascade rules, the children still waiting for it as their
// parent, and theirs), only when it is later than the last change of every
// one of them, and of every live project in a category among them;
// otherwise they all stay, and the record is sent again with
// its deletion taken out of the account. What goes along without a deletion
// row of its own is logged at the record's deletion time, so that the
// account and every other computer lose it too, not keep it under a parent
// that is gone. What outlives a record (a project of a deleted category, a
// time entry of a deleted project) is let go of it, keeps the name it shows,
// and is sent again without the parent's id.
//
// A record whose deletion row and older row the same read brought is logged
// as well: the account holds the row beside its deletion (a push that had
// read before the deletion arrived wrote it after the deletion's own removal
// of the row), and would keep it for good. Sent again, the deletion takes the
// row out of the account, and every computer reads the deletion again and
// drops the copy it made from that row.
class Burial {
public:
    // `pulled`: the pull's deletion rows, whose records need no deletion of
    // their own unless their row is among `read`, the ids of the rows the
    // same read brought. `now` is the sync's start.
    Burial(ModelContext& context, DeletionLog& log, const QList<CloudRows::TombstoneRow>& pulled,
           const QSet<QUuid>& read, const QDateTime& now, Applied& result);

    // The deletion at `deletedAt` of the record `id`, which is `object` here
    // or not here at all (null). Whether the record went.
    bool bury(Syncable* object, const QUuid& id, const QDateTime& deletedAt);

private:
    QList<Syncable*> waitingFor(const QUuid& id);
    void release(const QList<Syncable*>& taken, const QUuid& id);

    ModelContext& m_context;
    DeletionLog& m_log;
    QSet<QUuid> m_named;
    // The named records whose row the read brought too, with their deletion
    // rows' times.
    QHash<QUuid, QDateTime> m_namedAndRead;
    QDateTime m_now;
    Applied& m_result;
    // Read when a deletion first needs it: most rounds bring none.
    std::optional<QHash<QUuid, QList<Syncable*>>> m_waiting;
    std::optional<QHash<QUuid, QList<Syncable*>>> m_surviving;
};

} // namespace CloudStore
