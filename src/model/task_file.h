#pragma once

#include "model/syncable.h"

// One file attached to a task. Its bytes live in the attachments folder, in a
// folder named by the file's id; the task is referred to by id only.
class TaskFile : public Syncable {
public:
    static constexpr auto tableName = "task_files";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

    TaskFile(QUuid taskID, QString name, qint64 bytes, QString sha256, QDateTime createdAt);
    explicit TaskFile(LoadingTag tag) : Syncable(tag) {}

    QUuid taskID() const { return taskID_; }
    void setTaskID(QUuid v) { assign(taskID_, v); }
    QString name() const { return name_; }
    void setName(QString v) { assign(name_, std::move(v)); }
    qint64 bytes() const { return bytes_; }
    void setBytes(qint64 v) { assign(bytes_, v); }
    QString sha256() const { return sha256_; }
    void setSha256(QString v) { assign(sha256_, std::move(v)); }
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(QDateTime v) { assign(createdAt_, std::move(v)); }

private:
    QUuid taskID_;
    QString name_;
    qint64 bytes_ = 0;
    QString sha256_;
    QDateTime createdAt_;
};
