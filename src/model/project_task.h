#pragma once

#include "model/due_display.h"
#include "model/next_kind.h"
#include "model/priority.h"
#include "model/syncable.h"
#include "model/task_column.h"

#include <optional>

class Calendar;
class ModelContext;
class PlannedDay;
class Project;

// One task of a project: a card on its board, planned on calendar days.
class ProjectTask : public Syncable {
public:
    static constexpr auto tableName = "tasks";
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }
    QString syncTableName() const override { return QString::fromLatin1(tableName); }

protected:
    const QSet<QString>& localColumns() const override;

public:

    ProjectTask(QString title, QString note, TaskColumn column, Priority priority, NextKind nextKind,
                std::optional<QDateTime> due, QDateTime createdAt, double sortIndex);
    explicit ProjectTask(LoadingTag tag) : Syncable(tag) {}

    QString title() const { return title_; }
    void setTitle(QString v) { assign(title_, std::move(v)); }
    QString note() const { return note_; }
    void setNote(QString v) { assign(note_, std::move(v)); }
    TaskColumn column() const;
    void setColumn(TaskColumn column);
    Priority priority() const;
    void setPriority(Priority priority);
    QString nextKindRaw() const { return nextKindRaw_; }
    void setNextKindRaw(QString v) { assign(nextKindRaw_, std::move(v)); }
    // Reads `doIt` for a text that names no kind.
    NextKind nextKind() const;
    void setNextKind(NextKind kind);
    std::optional<QDateTime> due() const { return due_; }
    void setDue(std::optional<QDateTime> v) { assign(due_, std::move(v)); }
    QDateTime createdAt() const { return createdAt_; }
    void setCreatedAt(QDateTime v) { assign(createdAt_, std::move(v)); }
    double sortIndex() const { return sortIndex_; }
    void setSortIndex(double v) { assign(sortIndex_, v); }
    bool isUnseen() const { return isUnseen_; }
    void setIsUnseen(bool v) { assign(isUnseen_, v); }
    std::optional<QString> source() const { return source_; }
    void setSource(std::optional<QString> v) { assign(source_, std::move(v)); }
    std::optional<int> repeatsEvery() const { return repeatsEvery_; }
    void setRepeatsEvery(std::optional<int> v) { assign(repeatsEvery_, v); }
    std::optional<QString> issueRef() const { return issueRef_; }
    void setIssueRef(std::optional<QString> v) { assign(issueRef_, std::move(v)); }
    std::optional<QString> upgradeKey() const { return upgradeKey_; }
    void setUpgradeKey(std::optional<QString> v) { assign(upgradeKey_, std::move(v)); }
    std::optional<QString> branchName() const { return branchName_; }
    void setBranchName(std::optional<QString> v) { assign(branchName_, std::move(v)); }
    std::optional<QDateTime> plannedFor() const { return plannedFor_; }
    void setPlannedFor(std::optional<QDateTime> v) { assign(plannedFor_, std::move(v)); }
    double plannedIndex() const { return plannedIndex_; }
    void setPlannedIndex(double v) { assign(plannedIndex_, v); }

    Project* project() const { return project_; }
    void setProject(Project* project);
    QList<PlannedDay*> plannedDays() const { return loaded(plannedDays_); }

    // The card shows its priority and due line only when this is true.
    bool showsMeta() const;
    std::optional<DueDisplay> dueDisplay(const QDateTime& now, const Calendar& calendar) const;

    QList<PlannedDay*> livePlannedDays() const;
    QList<QDateTime> plannedDaysByDate() const;
    PlannedDay* plannedDay(const QDateTime& date, const Calendar& calendar) const;
    bool isLeftOver(const QDateTime& date) const;

    // Makes the next instance of a finished repeating task and clears the
    // finished one's interval; none when the task does not repeat.
    ProjectTask* spawnNextRepeat(ModelContext& context, const QDateTime& now, const Calendar& calendar);

private:
    friend class Project;
    friend class PlannedDay;

    QString title_;
    QString note_;
    QString columnRaw_;
    QString priorityRaw_;
    QString nextKindRaw_;
    std::optional<QDateTime> due_;
    QDateTime createdAt_;
    double sortIndex_ = 0;
    bool isUnseen_ = false;
    std::optional<QString> source_;
    std::optional<int> repeatsEvery_;
    std::optional<QString> issueRef_;
    std::optional<QString> upgradeKey_;
    std::optional<QString> branchName_;
    std::optional<QDateTime> plannedFor_;
    double plannedIndex_ = 0;
    Project* project_ = nullptr;
    QList<PlannedDay*> plannedDays_;
};
