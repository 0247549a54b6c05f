#pragma once

#include "platform/store/model_object.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// A model type whose objects are synced with the hosted account: each has an
// `id` (its row's id), an `updatedAt` (the newer copy wins) and a table name
// that belongs to the type.
class Syncable : public ModelObject {
public:
    QUuid id() const { return m_id; }
    void setId(const QUuid& id) { assign(m_id, id); }
    QDateTime updatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const QDateTime& date) { assign(m_updatedAt, date); }

    // The account table that holds rows of this object's type.
    virtual QString syncTableName() const = 0;

    // Whether a change of the stored column is a change of the record that
    // the account holds: its row carries the column. The sync's own
    // bookkeeping and what only this computer keeps are not.
    bool syncsColumn(const QString& column) const
    {
        return column != QLatin1String("updatedAt") && column != QLatin1String("awaitedParentID") &&
               !localColumns().contains(column);
    }

    // The id of the parent a synced row named before that parent was known
    // here. The object keeps its current link meanwhile; linking it (or
    // unlinking it) here forgets the awaited id. Only the types with a synced
    // parent store it.
    std::optional<QUuid> awaitedParentID() const { return m_awaitedParentID; }
    void setAwaitedParentID(std::optional<QUuid> id) { assign(m_awaitedParentID, id); }

protected:
    // The stored columns of the type that its row does not carry.
    virtual const QSet<QString>& localColumns() const
    {
        static const QSet<QString> none;
        return none;
    }

    // A new object: a fresh random id, changed now.
    Syncable() : m_id(QUuid::createUuid()), m_updatedAt(QDateTime::currentDateTimeUtc()) {}
    // An object about to be filled from its stored row.
    explicit Syncable(LoadingTag) {}

    // The two attributes every synced type stores, for its description.
    // Ids are indexed: the agent API, undo and the links find objects by them.
    // Change times are indexed: each sync's push asks only for what changed
    // since the last one started.
    static AttributeDescription idAttribute() { return indexed(attribute("id", &Syncable::m_id)); }
    static AttributeDescription updatedAtAttribute() { return indexed(attribute("updatedAt", &Syncable::m_updatedAt)); }
    // Indexed: every pull looks for the few children still waiting.
    static AttributeDescription awaitedParentAttribute()
    {
        return indexed(attribute("awaitedParentID", &Syncable::m_awaitedParentID));
    }

private:
    QUuid m_id;
    QDateTime m_updatedAt;
    std::optional<QUuid> m_awaitedParentID;
};
