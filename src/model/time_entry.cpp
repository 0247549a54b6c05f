#include "model/time_entry.h"

#include "model/project.h"
#include "model/project_task.h"
#include "model/time_session.h"

#include <algorithm>

TimeEntry::TimeEntry(Project* project, QString note, QDateTime createdAt)
    : note_(std::move(note)), createdAt_(std::move(createdAt)), projectName_(project ? project->name() : QString())
{
    if (project)
        setProject(project);
}

void TimeEntry::setProject(Project* project)
{
    setAwaitedParentID(std::nullopt);
    relate(*this, &TimeEntry::project_, project, &Project::timeEntries_);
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
    return project_ ? project_->name() : projectName_;
}

ProjectTask* TimeEntry::linkedTask() const
{
    if (!taskID_ || !project_)
        return nullptr;
    for (ProjectTask* task : project_->liveTasks())
        if (task->id() == *taskID_)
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
        {updatedAtAttribute(), idAttribute(), awaitedParentAttribute(), attribute("note", &TimeEntry::note_),
         attribute("createdAt", &TimeEntry::createdAt_), attribute("projectName", &TimeEntry::projectName_),
         attribute("taskID", &TimeEntry::taskID_), attribute("deviceID", &TimeEntry::deviceID_)},
        {toOne("project", &TimeEntry::project_, "Project", "timeEntries")},
        {toMany("sessions", &TimeEntry::sessions_, "TimeSession", "entry", DeleteRule::cascade)});
    return description;
}

const QSet<QString>& TimeEntry::localColumns() const
{
    // The computer a clock runs on, which only that computer keeps.
    static const QSet<QString> local{QStringLiteral("deviceID")};
    return local;
}
