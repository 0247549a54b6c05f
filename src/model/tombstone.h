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

    QUuid recordID() const { return recordID_; }
    QString table() const { return table_; }
    QDateTime deletedAt() const { return deletedAt_; }

    // Runs right before every save that follows a local edit: makes the next
    // repeat of finished repeating tasks, stamps `updatedAt` on every inserted or
    // changed synced object, and logs every deleted synced object.
    static void stampPendingChanges(ModelContext& context, const QDateTime& now);

private:
    QUuid recordID_;
    QString table_;
    QDateTime deletedAt_;
};
