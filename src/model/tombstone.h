#pragma once

#include "platform/store/model_object.h"

#include <QDateTime>
#include <QUuid>

class ModelContext;

// The record of one deletion of a synced object, which the cloud sync pushes.
class Tombstone : public ModelObject {
public:
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    Tombstone(QUuid recordID, QString table, QDateTime deletedAt);
    explicit Tombstone(LoadingTag) {}

    QUuid recordID() const { return m_recordID; }
    QString table() const { return m_table; }
    QDateTime deletedAt() const { return m_deletedAt; }

    // Runs right before every save that follows a local edit: makes the next
    // repeat of finished repeating tasks, stamps `updatedAt` on every inserted or
    // changed synced object, and logs every deleted synced object.
    static void stampPendingChanges(ModelContext& context, const QDateTime& now);

private:
    QUuid m_recordID;
    QString m_table;
    QDateTime m_deletedAt;
};
