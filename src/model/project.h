#pragma once

#include "model/due_display.h"
#include "model/project_rollup.h"
#include "model/queue_line.h"
#include "model/stage.h"
#include "model/synced_entity.h"
#include "model/task_column.h"
#include "platform/store/store_request.h"

#include <optional>

class Calendar;
class Category;
class ModelContext;
struct ProjectFigures;
class ProjectTask;
struct ProjectTaskLeads;
class PullRequestCache;
class RemoteSource;
class ReviewRecord;
class TimeEntry;

// One thing the user is making or keeping up: a card on the board, with its
// tasks, its repository, the repository's open requests with their reading
// records, and the time logged against it.
class Project : public SyncedEntity<Project> {
public:
    static constexpr auto tableName = "projects";
    static const EntityDescription& entityDescription();

    Project(QString name, Category* category, Stage stage, QString detail, QDateTime createdAt,
            std::optional<QDateTime> completedAt, QString closingNote);
    explicit Project(LoadingTag tag) : SyncedEntity(tag) {}

    QString name() const { return m_name; }
    void setName(QString v) { assign(m_name, std::move(v)); }
    Category* category() const { return m_category; }
    void setCategory(Category* category);
    Stage stage() const;
    void setStage(Stage stage);
    QString detail() const { return m_detail; }
    void setDetail(QString v) { assign(m_detail, std::move(v)); }
    QDateTime createdAt() const { return m_createdAt; }
    void setCreatedAt(QDateTime v) { assign(m_createdAt, std::move(v)); }
    std::optional<QDateTime> completedAt() const { return m_completedAt; }
    void setCompletedAt(std::optional<QDateTime> v) { assign(m_completedAt, std::move(v)); }
    bool isUnseen() const { return m_isUnseen; }
    void setIsUnseen(bool v) { assign(m_isUnseen, v); }
    std::optional<QString> source() const { return m_source; }
    void setSource(std::optional<QString> v) { assign(m_source, std::move(v)); }
    std::optional<double> sortIndex() const { return m_sortIndex; }
    void setSortIndex(std::optional<double> v) { assign(m_sortIndex, v); }
    QString closingNote() const { return m_closingNote; }
    void setClosingNote(QString v) { assign(m_closingNote, std::move(v)); }
    bool filesUpgrades() const { return m_filesUpgrades; }
    void setFilesUpgrades(bool v) { assign(m_filesUpgrades, v); }

    // The plain relationships, deleted-but-unsaved members included.
    QList<ProjectTask*> tasks() const { return loaded(m_tasks); }
    void setTasks(QList<ProjectTask*> tasks);
    RemoteSource* remote() const { return loaded(m_remote); }
    void setRemote(RemoteSource* remote);
    QList<PullRequestCache*> pullRequests() const { return loaded(m_pullRequests); }
    void setPullRequests(QList<PullRequestCache*> requests);
    QList<ReviewRecord*> reviews() const { return loaded(m_reviews); }
    QList<TimeEntry*> timeEntries() const { return loaded(m_timeEntries); }

    // Live forms: the relationships without members marked deleted.
    QList<ProjectTask*> liveTasks() const;
    QList<PullRequestCache*> livePullRequests() const;
    QList<ReviewRecord*> liveReviews() const;
    QList<TimeEntry*> liveTimeEntries() const;
    // The live tasks `request` asks for among this project's, in its order.
    // Until the project's tasks are loaded the store answers, reading only
    // those rows; a card needs a task or two of a project, not all of them.
    QList<ProjectTask*> liveTasks(StoreRequest request) const;

    // Board order within a column: sortIndex, then createdAt (then row order).
    static const QList<StoreRequest::Sort>& boardOrder();
    // Live tasks of one column in board order.
    QList<ProjectTask*> tasksInColumn(TaskColumn column) const;
    // The first live task of a column in board order; null when it has none.
    ProjectTask* firstInColumn(TaskColumn column) const;
    // The sortIndex for a task appended to the end of the column.
    double nextSortIndex(TaskColumn column) const;
    int doneTaskCount() const;
    bool isFinished() const { return stage() == Stage::done; }
    void finish(const QDateTime& date, const QString& closingNote);
    void reopen(Stage stage);
    // Orders projects within a stage: sortIndex, else createdAt in seconds since 2001.
    double boardKey() const;
    void markSeen();
    QString categoryName() const;
    bool linksToGitHub() const;
    QList<ProjectTask*> unseenAgentTasks() const;
    std::optional<QString> issueRefForBranch(const QString& branchName) const;
    // Lets go of the repository: its cached requests and the remote record itself.
    void disconnectRemote(ModelContext& context);

    // Summaries, computed on demand from the current state.
    QueueLine queueLine() const;
    QueueLine nextAction(const std::optional<ProjectRollup>& rollup) const;
    // The same from the tasks `leads` holds and the counts `figures` holds,
    // both read for this project among others.
    QueueLine nextAction(const std::optional<ProjectRollup>& rollup, const ProjectTaskLeads& leads,
                         const ProjectFigures& figures) const;
    QString statusLine(const Calendar& calendar) const;
    QString taskCountText() const;
    QList<PullRequestCache*> readingQueue() const;
    ReviewRecord* reviewRecord(const PullRequestCache& request) const;
    bool needsReading(const PullRequestCache& request) const;
    bool matches(const QString& query) const;
    // Whole milliseconds summed before the one division, so the figure does not
    // hang on the order the sessions are read in (ProjectFigures reads it from
    // the store).
    double loggedSeconds(const QDateTime& now) const;
    QDateTime lastTouched(const QDateTime& now) const;
    // The same with the latest moment its time sessions reach already known.
    QDateTime lastTouchedGiven(const std::optional<QDateTime>& latestSessionEnd) const;
    bool hasUnseen() const;
    struct UrgentDue {
        ProjectTask* task = nullptr;
        DueDisplay due;
    };
    std::optional<UrgentDue> mostUrgentDue(const QDateTime& now, const Calendar& calendar) const;
    // The live tasks that are not done and have a due date, in row order.
    QList<ProjectTask*> openDueTasks() const;
    // The most urgent due among `open`, tasks openDueTasks gave.
    static std::optional<UrgentDue> mostUrgentDue(const QList<ProjectTask*>& open, const QDateTime& now,
                                                  const Calendar& calendar);

private:
    friend class Category;
    friend class ProjectTask;
    friend class RemoteSource;
    friend class PullRequestCache;
    friend class ReviewRecord;
    friend class TimeEntry;

    QString m_name;
    Category* m_category = nullptr;
    QString m_stageRaw;
    QString m_detail;
    QDateTime m_createdAt;
    std::optional<QDateTime> m_completedAt;
    bool m_isUnseen = false;
    std::optional<QString> m_source;
    std::optional<double> m_sortIndex;
    QString m_closingNote;
    bool m_filesUpgrades = false;
    QList<ProjectTask*> m_tasks;
    RemoteSource* m_remote = nullptr;
    QList<PullRequestCache*> m_pullRequests;
    QList<ReviewRecord*> m_reviews;
    QList<TimeEntry*> m_timeEntries;
};
