#pragma once

#include "model/synced_entity.h"

// One file attached to a task. Its bytes live in the attachments folder, in a
// folder named by the file's id; the task is referred to by id only.
class TaskFile : public SyncedEntity<TaskFile> {
public:
    static constexpr auto tableName = "task_files";
    static const EntityDescription& entityDescription();

    TaskFile(QUuid taskID, QString name, qint64 bytes, QString sha256, QDateTime createdAt);
    explicit TaskFile(LoadingTag tag) : SyncedEntity(tag) {}

    QUuid taskID() const { return m_taskID; }
    void setTaskID(QUuid v) { assign(m_taskID, v); }
    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    qint64 bytes() const { return m_bytes; }
    void setBytes(qint64 v) { assign(m_bytes, v); }
    QString sha256() const { return m_sha256; }
    void setSha256(QString v) { assign(m_sha256, std::move(v)); }
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(QDateTime v) { assign(m_createdAt, std::move(v)); }

private:
    QUuid m_taskID;
    QString m_name;
    qint64 m_bytes = 0;
    QString m_sha256;
    QDateTime m_createdAt;
};
