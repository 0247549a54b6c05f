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

bool isOpenClock(const CloudRows::TimeSessionRow& row, const QDateTime& now)
{
    return !row.ended_at && row.started_at.msecsTo(now) < CloudStore::openClockSeconds * 1000;
}

} // namespace

QHash<QUuid, std::optional<CloudStore::ElsewhereClock>> CloudStore::openElsewhere(const CloudRows::Batch& batch,
                                                                                  ModelContext& context,
                                                                                  const QDateTime& now,
                                                                                  const QUuid& thisComputer)
{
    return clocksOf(batch.timeSessions, now,
                    clocksHere(openSessions(batch.timeSessions, now), context, thisComputer));
}

CloudStore::OpenSessions CloudStore::openSessions(const QList<CloudRows::TimeSessionRow>& sessions,
                                                  const QDateTime& now)
{
    // Only the sessions and entries the open rows name are read, so a pull
    // of many closed runs costs no table read.
    OpenSessions open;
    for (const CloudRows::TimeSessionRow& row : sessions) {
        if (isOpenClock(row, now) && row.entry_id) {
            open.sessions.append(row.id);
            open.entries.append(*row.entry_id);
        }
    }
    return open;
}

CloudStore::ClocksHere CloudStore::clocksHere(const OpenSessions& open, ModelContext& context,
                                              const QUuid& thisComputer)
{
    ClocksHere here;
    for (const TimeSession* session :
         fetchWithAnyId<TimeSession>(u"id"_s, open.sessions, context).value_or(QList<TimeSession*>{}))
        if (isThisComputers(*session, thisComputer))
            here.ownSessions.insert(session->id());
    for (TimeEntry* entry : fetchWithAnyId<TimeEntry>(u"id"_s, open.entries, context).value_or(QList<TimeEntry*>{}))
        if (!here.projectOfEntry.contains(entry->id()))
            here.projectOfEntry.insert(entry->id(),
                                       entry->project() ? std::optional(entry->project()->id()) : std::nullopt);
    return here;
}

QHash<QUuid, std::optional<CloudStore::ElsewhereClock>>
CloudStore::clocksOf(const QList<CloudRows::TimeSessionRow>& sessions, const QDateTime& now, const ClocksHere& here)
{
    QHash<QUuid, std::optional<ElsewhereClock>> answer;
    // Most pulled sessions are closed runs, each with its key.
    answer.reserve(sessions.size());
    for (const CloudRows::TimeSessionRow& row : sessions) {
        if (!isOpenClock(row, now)) {
            answer[row.id].reset();
            continue;
        }
        if (here.ownSessions.contains(row.id) || !row.entry_id)
            continue;
        if (const std::optional<QUuid> project = here.projectOfEntry.value(*row.entry_id))
            answer.insert(row.id, ElsewhereClock{*project, row.started_at});
    }
    return answer;
}
