#include "cloud/deletion_log.h"

#include "cloud/pulled_apply.h"
#include "model/syncable.h"
#include "model/tombstone.h"
#include "platform/store/model_context.h"

namespace CloudStore {

DeletionLog::DeletionLog(ModelContext& context) : m_context(context)
{
    for (Tombstone* tombstone : context.fetch<Tombstone>(StoreRequest{}).value_or(QList<Tombstone*>{}))
        m_log.insert(tombstone->recordID(), tombstone);
}

bool DeletionLog::admits(const QUuid& id, const QDateTime& updatedAt)
{
    const auto logged = m_log.constFind(id);
    if (logged == m_log.cend())
        return true;
    if (!isNewer(updatedAt, (*logged)->deletedAt()))
        return false;
    m_context.remove(*logged);
    m_log.erase(logged);
    return true;
}

void DeletionLog::record(const Syncable& object, const QDateTime& deletedAt)
{
    if (m_log.contains(object.id()))
        return;
    m_log.insert(object.id(), m_context.insert(ModelObject::make<Tombstone>(object.id(), object.syncTableName(),
                                                                            deletedAt)));
}

QHash<QUuid, QDateTime> DeletionLog::entries() const
{
    QHash<QUuid, QDateTime> deletions;
    for (auto it = m_log.cbegin(); it != m_log.cend(); ++it)
        deletions.insert(it.key(), it.value()->deletedAt());
    return deletions;
}

} // namespace CloudStore
