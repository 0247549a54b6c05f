#include "model/time_entry.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_session.h"

#include <algorithm>

TimeEntry::TimeEntry(Project* project, QString note, QDateTime createdAt)
    : m_note(std::move(note)), m_createdAt(std::move(createdAt)), m_projectName(project ? project->name() : QString())
{
    if (project)
        setProject(project);
}

void TimeEntry::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &TimeEntry::m_project, project, &Project::m_timeEntries);
}

QList<TimeSession*> TimeEntry::liveSessions() const
{
    return live(sessions());
}

double TimeEntry::seconds(const QDateTime& now) const
{
    double total = 0;
    for (const TimeSession* session : liveSessions())
        total += session->seconds(now);
    return total;
}

bool TimeEntry::isRunning() const
{
    return openSession() != nullptr;
}

TimeSession* TimeEntry::openSession() const
{
    for (TimeSession* session : liveSessions())
        if (!session->end())
            return session;
    return nullptr;
}

QDateTime TimeEntry::startedAt() const
{
    const QList<TimeSession*> sessions = liveSessions();
    if (sessions.isEmpty())
        return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); // the distant past
    return (*std::ranges::min_element(sessions, {}, &TimeSession::start))->start();
}

QString TimeEntry::projectTitle() const
{
    return m_project ? m_project->name() : m_projectName;
}

ProjectTask* TimeEntry::linkedTask() const
{
    if (!m_taskID || !m_project)
        return nullptr;
    for (ProjectTask* task : m_project->liveTasks())
        if (task->id() == *m_taskID)
            return task;
    return nullptr;
}

void TimeEntry::assign(Project* project)
{
    setProject(project);
    if (project)
        setProjectName(project->name());
}

const EntityDescription& TimeEntry::entityDescription()
{
    static const EntityDescription description(
        QStringLiteral("TimeEntry"), [] { return ModelObject::make<TimeEntry>(LoadingTag{}); },
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("note", &TimeEntry::m_note),
         attribute("createdAt", &TimeEntry::m_createdAt), attribute("projectName", &TimeEntry::m_projectName),
         attribute("taskID", &TimeEntry::m_taskID), attribute("deviceID", &TimeEntry::m_deviceID)},
        {toOne("project", &TimeEntry::m_project, "Project", "timeEntries")},
        {toMany("sessions", &TimeEntry::m_sessions, "TimeSession", "entry", DeleteRule::cascade)});
    return description;
}

const QSet<QString>& TimeEntry::localColumns() const
{
    // The computer a clock runs on, which only that computer keeps.
    static const QSet<QString> local{QStringLiteral("deviceID")};
    return local;
}
