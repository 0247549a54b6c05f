#include "cloud/open_elsewhere.h"

#include "cloud/batch.h"
#include "model/id_lookup.h"
#include "model/project.h"
#include "model/time_entry.h"
#include "model/time_session.h"
#include "platform/store/model_context.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

bool isThisComputers(const TimeSession& session, const QUuid& thisComputer)
{
    const TimeEntry* entry = session.entry();
    const std::optional<QUuid> device = entry ? entry->deviceID() : std::nullopt;
    return !device || *device == thisComputer;
}

} // namespace

QHash<QUuid, std::optional<CloudStore::ElsewhereClock>> CloudStore::openElsewhere(const CloudRows::Batch& batch,
                                                                                  ModelContext& context,
                                                                                  const QDateTime& now,
                                                                                  const QUuid& thisComputer)
{
    QHash<QUuid, std::optional<ElsewhereClock>> answer;
    // Most pulled sessions are closed runs, each with its key.
    answer.reserve(batch.timeSessions.size());
    auto isOpen = [&now](const CloudRows::TimeSessionRow& row) {
        return !row.ended_at && row.started_at.msecsTo(now) < openClockSeconds * 1000;
    };
    // Only the sessions and entries the open rows name are read, so a pull
    // of many closed runs costs no table read.
    QList<QUuid> openIds;
    QList<QUuid> entryIds;
    for (const CloudRows::TimeSessionRow& row : batch.timeSessions) {
        if (isOpen(row) && row.entry_id) {
            openIds.append(row.id);
            entryIds.append(*row.entry_id);
        }
    }
    QSet<QUuid> ownSessions;
    for (const TimeSession* session :
         fetchWithAnyId<TimeSession>(u"id"_s, openIds, context).value_or(QList<TimeSession*>{}))
        if (isThisComputers(*session, thisComputer))
            ownSessions.insert(session->id());
    QHash<QUuid, TimeEntry*> entries;
    for (TimeEntry* entry : fetchWithAnyId<TimeEntry>(u"id"_s, entryIds, context).value_or(QList<TimeEntry*>{}))
        if (!entries.contains(entry->id()))
            entries.insert(entry->id(), entry);

    for (const CloudRows::TimeSessionRow& row : batch.timeSessions) {
        if (!isOpen(row)) {
            answer[row.id].reset();
            continue;
        }
        if (ownSessions.contains(row.id) || !row.entry_id)
            continue;
        const TimeEntry* entry = entries.value(*row.entry_id);
        if (entry && entry->project())
            answer.insert(row.id, ElsewhereClock{entry->project()->id(), row.started_at});
    }
    return answer;
}
