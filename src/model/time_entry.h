#pragma once

#include "model/synced_entity.h"

#include <optional>

class Project;
class ProjectTask;
class TimeSession;

// One line of the time log: work on a project (and maybe one of its tasks),
// made of one or more clock runs.
class TimeEntry : public SyncedEntity<TimeEntry> {
public:
    static constexpr auto tableName = "time_entries";
    static const EntityDescription& entityDescription();

protected:
    const QSet<QString>& localColumns() const override;

public:
    TimeEntry(Project* project, QString note, QDateTime createdAt);
    explicit TimeEntry(LoadingTag tag) : SyncedEntity(tag) {}

    QString note() const { return m_note; }
    void setNote(QString v) { assign(m_note, std::move(v)); }
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(QDateTime v) { assign(m_createdAt, std::move(v)); }
    Project* project() const { return m_project; }
    void setProject(Project* project);
    QString projectName() const { return m_projectName; }
    void setProjectName(QString v) { assign(m_projectName, std::move(v)); }
    std::optional<QUuid> taskID() const { return m_taskID; }
    void setTaskID(std::optional<QUuid> v) { assign(m_taskID, v); }
    // The computer whose clock opened the entry's latest run. Entries made
    // before computers were told apart have none, and every computer takes
    // them for its own.
    std::optional<QUuid> deviceID() const { return m_deviceID; }
    void setDeviceID(std::optional<QUuid> v) { assign(m_deviceID, v); }
    QList<TimeSession*> sessions() const { return loaded(m_sessions); }

    QList<TimeSession*> liveSessions() const;
    double seconds(const QDateTime& now) const;
    bool isRunning() const;
    TimeSession* openSession() const;
    // The earliest start of the live sessions; the start of year 1 without any.
    QDateTime startedAt() const;
    QString projectTitle() const;
    ProjectTask* linkedTask() const;
    // Moves the entry to a project (or none), keeping the last project's name.
    void assign(Project* project);

private:
    friend class Project;
    friend class TimeSession;
    using ModelObject::assign;

    QString m_note;
    QDateTime m_createdAt;
    Project* m_project = nullptr;
    QString m_projectName;
    std::optional<QUuid> m_taskID;
    std::optional<QUuid> m_deviceID;
    QList<TimeSession*> m_sessions;
};
